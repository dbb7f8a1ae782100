/*
 * Draws two Dear ImGui windows over the game's picture and shares SDL events between them and the
 * game. Each draw rebuilds the widgets from the live world, so an edit goes straight through
 * setField or the object's own setters and the next frame shows what the world then holds. The
 * tree sets the selection that the object window reads later in the same frame. A refused edit
 * leaves its reason in the status line until a click on a tree row clears it or another refusal
 * replaces it. While closed, only F1 is handled and nothing is drawn.
 */
#include "engine/debug/DebugView.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/debug/DebugViewModel.h"
#include "engine/debug/FrameStats.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace ft::debug {

namespace {

using json = nlohmann::json;

// The array test comes first because size() of a JSON object counts its members. One element that
// is no number, as in [1, "a"], fails the whole array, which then gets a text box.
bool isNumberArray(const json& v, std::size_t n) {
  return v.is_array() && v.size() == n &&
         std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); });
}

bool looksLikeColor(const std::string& name) {
  std::string lower = name;
  // std::tolower is undefined for negative values, which a plain char of a non-ASCII name can
  // have, hence the unsigned parameter.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find("color") != std::string::npos || lower.find("colour") != std::string::npos;
}

}  // namespace

Inspector::Inspector(SDL_Window* window, SDL_GLContext context) {
  // Debian's backend is built for desktop OpenGL: on the OpenGL ES fallback it stays off.
  int profile = 0;
  // Asked before an ImGui context exists, so this throw has nothing to undo. A failed query does
  // not stop the start.
  if (SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile) == 0 && profile == SDL_GL_CONTEXT_PROFILE_ES)
    throw std::runtime_error("it needs an OpenGL 3.3 context; this window has OpenGL ES");
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini in the working folder
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().Alpha = 0.94f;
  // From here each failure undoes the steps already done before it throws, because the destructor
  // does not run for an object whose constructor threw.
  if (!ImGui_ImplSDL2_InitForOpenGL(window, context)) {
    ImGui::DestroyContext();
    throw std::runtime_error("the inspector cannot start on this window");
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    throw std::runtime_error("the inspector cannot start on this OpenGL context");
  }
}

// Undoes the constructor in reverse. The backends keep their data in the ImGui context, so that
// goes last, and the OpenGL context must still be current for the renderer to delete its GL
// objects.
Inspector::~Inspector() {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool Inspector::handleEvent(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1) {
    // Repeats are swallowed without toggling, else holding F1 down would make the inspector
    // flicker.
    if (!e.key.repeat) {
      open_ = !open_;
      log::info("inspector {}", open_ ? "open" : "closed");
    }
    return true;
  }
  // Taken even when closed, so the game gets no release for a press it never saw.
  if (e.type == SDL_KEYUP && e.key.keysym.sym == SDLK_F1) return true;
  if (!open_) return false;
  // ImGui sees the event even if the game gets it too. The capture flags read below were set by
  // the last NewFrame, so a click is judged by the windows as they were last drawn.
  ImGui_ImplSDL2_ProcessEvent(&e);
  const ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
      return io.WantCaptureMouse;
    case SDL_MOUSEBUTTONUP:
      return false;  // a release always reaches the game, so that nothing stays held
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard;
    // Key releases land here as well: a key held in the game when a text box takes the focus is
    // still let go there.
    default:
      return false;
  }
}

void Inspector::draw(World& w) {
  if (!open_) return;
  // Both backends go before ImGui::NewFrame, which needs the display size, frame time and input
  // they supply.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  sceneWindow(w);
  objectWindow(w);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Inspector::sceneWindow(World& w) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // With no ini file to restore a layout, this position applies once per run; after that the
  // window stays where the user drags it.
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + 8, vp->WorkPos.y + 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(340, vp->WorkSize.y - 16), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Scene (F1)")) {
    // ImGui wants End after every Begin, also when Begin returns false for a collapsed window.
    ImGui::End();
    return;
  }
  ImGui::Text("scene %d '%s', frame %llu", w.activeSceneIndex(), w.activeSceneName().c_str(),
              static_cast<unsigned long long>(w.time().frameCount));

  float scale = w.time().timeScale;
  // Ctrl+click lets a user type a number beyond the slider's ends, so setTimeScale applies its own
  // bounds.
  if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f, "%.2f")) setTimeScale(w, scale);
  bool first = true;
  for (float preset : {0.0f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f}) {
    if (!first) ImGui::SameLine(0, 4);
    first = false;
    if (ImGui::SmallButton(fmt::format("{:g}x", preset).c_str())) setTimeScale(w, preset);
  }

  if (auto* stats = FrameStatsOverlay::of(w)) {
    std::vector<float> ms = stats->meter().historyMs();
    // The graph's top is the longest frame plus a tenth, but at least 34 ms. A steady 16.7 ms
    // gives 18.4, so 34 holds and small jitter is not blown up; a 50 ms frame raises it to 55.
    float top = 0;
    for (float v : ms) top = std::max(top, v);
    std::string overlay = stats->meter().readOut();
    ImGui::PlotLines("##frametimes", ms.data(), int(ms.size()), 0, overlay.c_str(), 0.0f,
                     std::max(34.0f, top * 1.1f),
                     ImVec2(ImGui::GetContentRegionAvail().x, 70));  // this PlotLines takes no -1 width
    bool shown = stats->visible();
    if (ImGui::Checkbox("frame read-out (F3)", &shown)) stats->setVisible(shown);
  }
  bool outlines = Physics::debugDraw();
  if (ImGui::Checkbox("physics outlines (Shift+F3)", &outlines)) Physics::setDebugDraw(outlines);

  ImGui::Separator();
  if (ImGui::BeginChild("tree")) {
    for (GameObject* root : sceneRoots(w)) tree(*root);
  }
  // Like End, EndChild is due whatever BeginChild returned.
  ImGui::EndChild();
  ImGui::End();
}

void Inspector::tree(GameObject& o) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (o.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
  if (!o.activeInHierarchy())
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  // The object's address is the node's id, so namesakes open and close separately. The name goes
  // through "%s" because a percent sign in it would otherwise be read as a format.
  bool opened = ImGui::TreeNodeEx(&o, flags, "%s", o.name().c_str());
  if (!o.activeInHierarchy()) ImGui::PopStyleColor();
  // A click on the arrow only folds or unfolds the row and leaves the selection alone.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) {
    selected_ = Ref<GameObject>(&o);
    status_.clear();
  }
  // TreeNodeEx pushes a level only when it returns true, so a closed node must skip TreePop. A
  // leaf counts as open and does reach it.
  if (!opened) return;
  for (auto& child : o.children())
    if (!child->destroyQueued()) tree(*child);
  ImGui::TreePop();
}

void Inspector::objectWindow(World& w) {
  GameObject* o = selected_.get();
  if (!o) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // 428 is the window's width of 420 plus a margin of 8 to the right edge.
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x - 428, vp->WorkPos.y + 8),
                          ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(420, vp->WorkSize.y - 16), ImGuiCond_FirstUseEver);
  // The close button sets this to false. The selection is what keeps the window up, so clearing it
  // after End closes the window.
  bool keep = true;
  if (!ImGui::Begin("Object", &keep)) {
    ImGui::End();
    if (!keep) selected_.reset();
    return;
  }
  std::string path = o->path();
  ImGui::TextUnformatted(path.c_str());
  bool active = o->activeSelf();
  if (ImGui::Checkbox("active", &active)) o->setActive(active);
  ImGui::SameLine();
  ImGui::Text("tag %s, layer %d", o->tag().c_str(), o->layer());
  if (!status_.empty()) ImGui::TextColored(ImVec4(1, 0.45f, 0.4f, 1), "%s", status_.c_str());
  ImGui::Separator();
  components(w, *o);
  ImGui::End();
  if (!keep) selected_.reset();
}

void Inspector::components(World& w, GameObject& o) {
  for (auto& comp : o.components()) {
    Component& c = *comp;
    // The address keeps the widgets of two components of one type apart, though their labels are
    // the same.
    ImGui::PushID(&c);
    bool open = ImGui::CollapsingHeader(c.type().name.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
    if (open) {
      if (&c != &o.transform()) {
        bool enabled = c.enabled();
        if (ImGui::Checkbox("enabled", &enabled)) c.setEnabled(enabled);
      }
      auto refuse = [&](const std::string& field, const std::string& why) {
        // An empty text means the write succeeded; an earlier refusal then stays on show.
        if (why.empty()) return;
        status_ = fmt::format("{}@{}: field '{}': {}", o.path(), c.type().name, field, why);
      };
      // The list is a snapshot that lives until the loop ends, so v keeps the value read before an
      // edit.
      for (FieldView& f : componentFields(w, c)) {
        ImGui::PushID(f.name.c_str());
        const char* label = f.name.c_str();
        const json& v = f.value;
        if (f.readOnly) ImGui::BeginDisabled();
        if (!f.error.empty()) {
          ImGui::TextDisabled("%s: %s", label, f.error.c_str());
        } else if (v.is_boolean()) {
          bool b = v.get<bool>();
          if (ImGui::Checkbox(label, &b)) refuse(f.name, setField(w, c, f.name, b));
        } else if (v.is_number_integer() && f.kind != Kind::Float && f.kind != Kind::Double) {
          // DragInt holds 32 bits, so 3000000000 shows as 2147483647; the clamped number is
          // written back only if the user edits it.
          int i = int(std::clamp<int64_t>(v.get<int64_t>(), INT32_MIN, INT32_MAX));
          if (ImGui::DragInt(label, &i)) refuse(f.name, setField(w, c, f.name, i));
        } else if (v.is_number()) {
          // Float and double fields come here even when their JSON is a whole number: a float
          // holding 2 fails the kind test above and still drags in steps of 0.05.
          float x = v.get<float>();
          if (ImGui::DragFloat(label, &x, 0.05f, 0, 0, "%.4g")) refuse(f.name, setField(w, c, f.name, x));
        } else if (isNumberArray(v, 2) || isNumberArray(v, 3) || isNumberArray(v, 4)) {
          float x[4] = {};
          for (std::size_t k = 0; k < v.size(); ++k) x[k] = v[k].get<float>();
          bool changed = false;
          if (v.size() == 4 && looksLikeColor(f.name))
            changed = ImGui::ColorEdit4(label, x, ImGuiColorEditFlags_Float);
          else if (v.size() == 2)
            changed = ImGui::DragFloat2(label, x, 0.05f, 0, 0, "%.4g");
          else if (v.size() == 3)
            changed = ImGui::DragFloat3(label, x, 0.05f, 0, 0, "%.4g");
          else
            changed = ImGui::DragFloat4(label, x, 0.05f, 0, 0, "%.4g");
          // Only as many numbers as were read go back, so a list of three does not grow to four.
          if (changed) refuse(f.name, setField(w, c, f.name, json(std::vector<float>(x, x + v.size()))));
        } else {
          // Texts, enum and asset names, references, lists and records: edited as their text, applied
          // with Enter.
          std::string text = fieldText(v);
          // The text is rebuilt from the field each frame; while the box has the focus, ImGui
          // keeps what is being typed in its own state.
          if (ImGui::InputText(label, &text, ImGuiInputTextFlags_EnterReturnsTrue)) {
            // A text stays a text ("12" is not a number there); anything else is read as JSON.
            refuse(f.name,
                   v.is_string() ? setField(w, c, f.name, text) : setFieldFromText(w, c, f.name, text));
          }
          if (ImGui::IsItemHovered() && text.size() > 40) ImGui::SetTooltip("%s", text.c_str());
        }
        if (f.readOnly) ImGui::EndDisabled();
        ImGui::PopID();
      }
    }
    ImGui::PopID();
  }
}

}  // namespace ft::debug
