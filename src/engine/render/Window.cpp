/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into input for the world
 * and a summary for the frame loop. open() sets the hints, starts the video system and tries two
 * kinds of context before it hands out a window. From then on pump() drains the queue through
 * handle(), and swap() shows what was drawn. Sizes come in window units and in drawable pixels;
 * their ratio goes along with input events and stands in for an unknown dpi.
 */
#include "engine/render/Window.h"

#include <epoxy/gl.h>

#include <cstdlib>

#include "platform/log.h"
#include "platform/ui.h"

namespace ft::render {

// Has to run before the video system starts, as SDL reads the hint while it picks a driver. A
// variable that is set but empty counts as unset.
void Window::chooseVideoDriver() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  if ((!asked || !*asked) && (!x || !*x) && (!wl || !*wl)) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    log::info("no display: drawing off screen");
  }
}

std::unique_ptr<Window> Window::open(const WindowOptions& opt, std::string& error) {
  chooseVideoDriver();
  // Touches arrive as finger events only, and the mouse never pretends to be a finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  // Left alone, SDL asks an X11 window manager to stop compositing while this window is up.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return nullptr;
  }
  // The GL library stays loaded until the process ends (this extra reference is never given back):
  // unloading it when a window closes gains nothing, and the driver's own allocations would then
  // read as leaks to the sanitizers.
  static const bool glKept = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)glKept;
  // Not fatal: the window opens all the same, just without controllers.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log::info("no game controller support: {}", SDL_GetError());

  // Owned from here on, so an early return runs the destructor, which copes with a null window or
  // context.
  std::unique_ptr<Window> w(new Window());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (opt.hidden) flags |= SDL_WINDOW_HIDDEN;

  struct Attempt {
    int profile, major, minor;
  };
  // Tried in this order: ES 3.0 gets its turn only when the desktop core profile gives no window
  // or no context.
  const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
  std::string lastError;
  for (const Attempt& a : attempts) {
    // The attributes are global to SDL and are read when a window is created. Resetting them keeps
    // one attempt's values out of the next, and is why the window is made anew for each attempt.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    w->window_ = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  opt.width, opt.height, flags);
    if (!w->window_) {
      lastError = SDL_GetError();
      continue;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) break;
    lastError = SDL_GetError();
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->context_) {
    error = "cannot make an OpenGL 3.3 or OpenGL ES 3.0 context: " + lastError;
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // The loop paces itself; a synchronised swap where the system has one avoids tearing.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  SDL_SetWindowMinimumSize(w->window_, 320, 180);
  return w;
}

// The context goes before the window it was made for.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  // The video system stays up with the GL library (see open()).
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Falls back to the window size when SDL reports an empty drawable. Both size methods return at
// least 1 x 1, because dpi() and handle() divide one by the other.
glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
  return {std::max(w, 1), std::max(h, 1)};
}

glm::ivec2 Window::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {std::max(w, 1), std::max(h, 1)};
}

float Window::dpi() const {
  float ddpi = 0;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) return ddpi;
  glm::vec2 ratio = glm::vec2(drawableSize()) / glm::vec2(windowSize());
  // With no dpi from the display, 96 is scaled by the pixel ratio: 2560 pixels across a window
  // 1280 wide give 192.
  return 96.0f * ratio.x;
}

void Window::applyScreen(World& w) const {
  glm::ivec2 d = drawableSize();
  Screen::set(w, d.x, d.y, dpi());
}

const char* Window::driver() const {
  return SDL_GetCurrentVideoDriver();
}

std::string Window::glDescription() const {
  auto str = [](GLenum e) {
    // glGetString gives null when no context is current.
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_VERSION) + " on " + str(GL_RENDERER);
}

// The filter sees the event first, but its answer counts only for events that leave the switch by
// `break`. Quit, application and window events return earlier and do not reach the input.
void Window::handle(const SDL_Event& e, World& w, WindowEvents& out) {
  glm::vec2 ppp = glm::vec2(drawableSize()) / glm::vec2(windowSize());
  const bool taken = eventFilter && eventFilter(e);
  switch (e.type) {
    case SDL_QUIT:
      out.quit = true;
      return;
    case SDL_APP_TERMINATING:
      out.quit = true;
      return;
    case SDL_APP_WILLENTERBACKGROUND:
      out.focusLost = true;
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      out.focusGained = true;
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out.focusLost = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out.focusGained = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          out.resized = true;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          out.quit = true;
          break;
        default:
          break;
      }
      return;
    case SDL_KEYDOWN:
      // A held key sends repeats; skipping them gives one picture per press.
      if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) out.screenshot = true;
      break;
    default:
      break;
  }
  if (!taken) input_.handle(e, w, ppp, drawableSize());
}

WindowEvents Window::pump(World& w) {
  WindowEvents out;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e, w, out);
  if (out.focusLost && !out.focusGained) focused_ = false;
  if (out.focusGained) focused_ = true;
  // Done once the queue is empty, so a drag that queued many sizes sets the screen once, to the
  // latest size.
  if (out.resized) applyScreen(w);
  return out;
}

void Window::swap() {
  SDL_GL_SwapWindow(window_);
  ++swaps_;
}

}  // namespace ft::render
