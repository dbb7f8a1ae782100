// The common pack's UI skin (tools/art/ui_skin.py): every sprite with a file decodes at the size its
// entry gives, the panels and buttons are neutral greys that an image's colour tints without a cast,
// and the settings toggles tell on from off by their symbol, not by colour alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/pack.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace {

const std::filesystem::path kCommon = ft::contentRoot() / "common";

ft::json assets() {
  std::ifstream in(kCommon / "assets.json");
  return ft::json::parse(in);
}

std::shared_ptr<ft::Texture> picture(const std::string& sprite) {
  return ft::Texture::load(kCommon / assets()["sprite"][sprite]["file"].get<std::string>(), sprite);
}

TEST(UiSkin, EverySpriteFileIsThereAtItsSize) {
  const ft::json a = assets();
  int files = 0;
  for (auto& [name, entry] : a["sprite"].items()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(entry.contains("file")) << "the skin draws every sprite of the common pack";
    auto t = ft::Texture::load(kCommon / entry["file"].get<std::string>(), name);
    EXPECT_EQ(t->width, entry["width"].get<int>());
    EXPECT_EQ(t->height, entry["height"].get<int>());
    ++files;
  }
  EXPECT_GE(files, 20);
  // The pack loads them all as sprites.
  auto pack = ft::Pack::load(kCommon);
  EXPECT_NE(pack->asset<ft::Sprite>("button"), nullptr);
}

TEST(UiSkin, PanelsAndButtonsAreNeutralSoATintKeepsItsHue) {
  for (const char* name : {"panel", "button", "levelButton"}) {
    SCOPED_TRACE(name);
    auto t = picture(name);
    int opaque = 0;
    for (std::size_t i = 0; i < t->pixels.size(); i += 4) {
      const uint8_t* p = &t->pixels[i];
      if (p[3] < 128) continue;
      ++opaque;
      ASSERT_LE(std::abs(int(p[0]) - int(p[1])), 3) << "pixel " << i / 4;
      ASSERT_LE(std::abs(int(p[1]) - int(p[2])), 6) << "pixel " << i / 4;
    }
    EXPECT_GT(opaque, int(t->pixels.size() / 4) / 2);
    // The middle is a light face (a tint shows close to its own colour), the edge a dark outline.
    const int w = t->width, h = t->height;
    EXPECT_GT(t->pixels[std::size_t((h / 3 * w + w / 2) * 4)], 220);
    EXPECT_LT(t->pixels[std::size_t((h / 2 * w + 2) * 4)], 90);
  }
}

TEST(UiSkin, TogglesShowTheirStateByTheirSymbol) {
  for (const char* what : {"music", "sound"}) {
    SCOPED_TRACE(what);
    auto on = picture(std::string(what) + "On"), off = picture(std::string(what) + "Off");
    ASSERT_EQ(on->width, off->width);
    ASSERT_EQ(on->height, off->height);
    // Where the "on" symbol is plain face, the "off" one has its dark cross stroke: a change of
    // shape, seen without colour. The face itself is only greyed.
    int shapeChanged = 0;
    for (std::size_t i = 0; i < on->pixels.size(); i += 4) {
      bool onLight = on->pixels[i] > 180, offDark = off->pixels[i] < 70;
      shapeChanged += onLight && offDark && off->pixels[i + 3] > 200;
    }
    EXPECT_GT(shapeChanged, 40);
  }
}

}  // namespace
