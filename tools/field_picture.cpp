// A picture of the game after a script has played it: runs the script on the window build's world
// (frames of exactly 1/60 s), then draws one more frame and saves it. Works with SDL's offscreen
// driver.
//
//   ft_field_picture SCRIPT OUT.png [fieldtown options: --pack P --data-dir D ...]
//
// FT_PICTURE_SIZE=WxH (720x1280 for a phone held upright) sets the window's size.
//
// tools/field_picture.sh takes the picture of a field half worked with the tool lowered.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/render/WindowRun.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: ft_field_picture SCRIPT OUT.png [fieldtown options]\n";
    return 2;
  }
  const std::string script = argv[1];
  const std::string picture = argv[2];
  std::vector<char*> args{argv[0]};
  for (int i = 3; i < argc; ++i) args.push_back(argv[i]);
  std::string frames = "--frames", one = "1", shot = "--screenshot";
  args.push_back(frames.data());
  args.push_back(one.data());
  args.push_back(shot.data());
  args.push_back(const_cast<char*>(picture.c_str()));
  return ft::app::run(static_cast<int>(args.size()), args.data(),
                      [&](ft::World& world, const ft::app::WindowRequest& req) {
                        ft::ScriptRunner runner(world, &std::cout);
                        if (!runner.runFile(script)) {
                          std::cerr << runner.error() << "\n";
                          return 1;
                        }
                        ft::render::WindowRunOptions opt;
                        opt.frames = 1;
                        opt.screenshot = req.screenshot;
                        opt.screenshotDir = req.screenshotDir;
                        if (const char* size = std::getenv("FT_PICTURE_SIZE"))
                          if (std::sscanf(size, "%dx%d", &opt.width, &opt.height) != 2 || opt.width <= 0 ||
                              opt.height <= 0 || opt.width > 8192 || opt.height > 8192) {
                            std::cerr << "FT_PICTURE_SIZE: expected WIDTHxHEIGHT such as 720x1280\n";
                            return 2;
                          }
                        return ft::render::runWindow(world, opt);
                      });
}
