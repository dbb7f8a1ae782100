// The debug inspector of the window build (Dear ImGui over the game's picture), built only with
// FT_INSPECTOR (the debug preset). F1 opens and closes it. It shows:
//   - the scene tree (the active scene, then the kept objects); a click selects an object;
//   - the selected object: its active flag and every field of every component, live, editable
//     through the same reflection tables the scene files and the script harness use;
//   - the time scale, the frame time graph and read-out, and the physics outlines.
// While it is open, the pointer and the keys go to it whenever it is under the pointer or a text box
// of it has the focus; the game gets everything else.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/object.h"
#include "platform/world.h"

namespace ft::debug {

class Inspector {
 public:
  // Needs the window's OpenGL 3.3 context current. Throws std::runtime_error when it cannot start.
  Inspector(SDL_Window* window, SDL_GLContext context);
  ~Inspector();
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;

  // Sees every event before the game: true when the inspector takes it from the game.
  bool handleEvent(const SDL_Event& e);
  // Draws over the frame just rendered (before the swap and any screenshot).
  void draw(World& w);
  bool isOpen() const { return open_; }
  void setOpen(bool on) { open_ = on; }
  // Shows this object's fields (null: none).
  void select(GameObject* o) { selected_ = Ref<GameObject>(o); }

 private:
  void sceneWindow(World& w);
  void objectWindow(World& w);
  void tree(GameObject& o);
  void components(World& w, GameObject& o);

  bool open_ = false;
  Ref<GameObject> selected_;
  std::string status_;  // the last refused edit
};

}  // namespace ft::debug
