/*
 * Hands the command line to run() with a window runner that copies the request into the renderer's
 * options and returns runWindow's result.
 */
#include "app/App.h"
#include "engine/render/WindowRun.h"

int main(int argc, char** argv) {
  return ft::app::run(argc, argv, [](ft::World& world, const ft::app::WindowRequest& req) {
    ft::render::WindowRunOptions opt;
    opt.fullscreen = req.fullscreen;
    opt.frames = req.frames;
    opt.width = req.width;
    opt.height = req.height;
    opt.screenshot = req.screenshot;
    opt.screenshotDir = req.screenshotDir;
    return ft::render::runWindow(world, opt);
  });
}
