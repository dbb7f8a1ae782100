// The game window: SDL2 with an OpenGL 3.3 core context (OpenGL ES 3.0 where that is all there is),
// resizable, HiDPI-aware (the world's screen is the drawable size in pixels), landscape 1280 x 720
// by default. It pumps SDL's events into the world's input and reports what the loop acts on.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/SdlInput.h"
#include "platform/world.h"

namespace ft::render {

struct WindowOptions {
  std::string title = "Fieldtown";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool hidden = false;  // tests: no window shown (still drawable)
};

// What one pump of events found.
struct WindowEvents {
  bool quit = false;
  bool screenshot = false;  // F12
  bool focusLost = false;
  bool focusGained = false;
  bool resized = false;
};

class Window {
 public:
  // Picks SDL's offscreen video driver when there is no display and no driver was asked for.
  static void chooseVideoDriver();
  // Opens the window and its GL context. On failure returns null and sets `error` to one line.
  static std::unique_ptr<Window> open(const WindowOptions& opt, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  glm::ivec2 drawableSize() const;
  glm::ivec2 windowSize() const;
  float dpi() const;
  // Sets the world's screen to the drawable size (and dpi).
  void applyScreen(World& w) const;
  // Handles every queued SDL event: input to the world, window events to the result.
  WindowEvents pump(World& w);
  // Handles one event (tests push their own).
  void handle(const SDL_Event& e, World& w, WindowEvents& out);
  void swap();
  int swaps() const { return swaps_; }  // pictures shown so far
  bool focused() const { return focused_; }
  SdlInput& input() { return input_; }
  const char* driver() const;
  std::string glDescription() const;
  SDL_Window* sdlWindow() const { return window_; }
  SDL_GLContext glContext() const { return context_; }
  // Sees every event first (the debug inspector); one it returns true for does not reach the game's
  // input. Window events, F12 and quitting are handled either way.
  std::function<bool(const SDL_Event&)> eventFilter;

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  SdlInput input_;
  bool focused_ = true;
  int swaps_ = 0;
};

}  // namespace ft::render
