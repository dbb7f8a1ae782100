// Sprites from assets.json and from code, and images that name them in scenes.
#include <filesystem>
#include <fstream>

#include "ui_fixture.h"

namespace fttest {
namespace {

namespace fs = std::filesystem;

// Gives each test a pack folder of its own on disk, so sprites are read through the real loader.
// SetUp leaves the folder without an assets.json; a test writes one with assets() and only then
// calls Pack::load on dir.
class SpritePack : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) /
          ("ft_sprites_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that died before TearDown may have left files here, and an old assets.json would be
    // loaded with the new ones.
    fs::remove_all(dir);
    fs::create_directories(dir / "ui");
    write("project.json", "{}");
    // Loading a pack accepts this text as the button's picture, so the sizes come from assets.json
    // and not from the file.
    write("ui/button.png", "not really a picture");
  }
  void TearDown() override { fs::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // following load. Writing a name again replaces the file.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  void assets(const std::string& sprites) { write("assets.json", R"({"sprite": )" + sprites + "}"); }
};

TEST_F(SpritePack, LoadsSpritesThatImagesNameInScenes) {
  // The "./" in the file name checks that the path is normalised: fs::path compares element by
  // element, so an unchanged path would not equal ui/button.png below.
  assets(R"({"button": {"width": 64, "height": 32, "file": "ui/./button.png", "border": [8, 4, 8, 4]},
             "dot": {"width": 1, "height": 1}})");
  std::shared_ptr<ft::Pack> pack = ft::Pack::load(dir);
  const ft::Sprite* s = pack->asset<ft::Sprite>("button");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 64);
  EXPECT_EQ(s->height, 32);
  EXPECT_EQ(s->border, glm::vec4(8, 4, 8, 4));
  EXPECT_EQ(s->file, fs::path("ui/button.png"));
  EXPECT_EQ(s->path, dir / "ui/button.png");
  EXPECT_TRUE(pack->asset<ft::Sprite>("dot")->path.empty());

  ft::World w(pack);
  w.loadSceneFromText(R"({"objects": [{"name": "Icon", "components": [
    {"type": "Image", "sprite": "button", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 3}]}]})");
  auto* img = w.findByPath("/Icon")->getComponent<ft::Image>();
  // Compares pointers: the image refers to the pack's own sprite, not to a copy.
  EXPECT_EQ(img->sprite, s);
  EXPECT_EQ(img->imageType, ft::ImageType::Filled);
  EXPECT_EQ(img->fillMethod, ft::FillMethod::Radial360);
  EXPECT_EQ(img->fillAmount(), 1.0f);  // clamped
  img->overrideSprite = pack->asset<ft::Sprite>("dot");
  EXPECT_EQ(img->activeSprite()->name, "dot");

  EXPECT_THROW(w.loadSceneFromText(R"({"objects": [{"name": "Icon", "components": [
    {"type": "Image", "sprite": "nosuch"}]}]})"),
               ft::LoadError);
}

TEST_F(SpritePack, RefusesBadEntriesNamingTheField) {
  struct Case {
    const char* entry;
    const char* message;
  };
  // Each message is a fragment of the expected error. In the border case 40 + 40 = 80 is more than
  // the 64 width; "ui/../../secret.png" starts in a subfolder but its second ".." climbs out.
  const Case cases[] = {
      {R"({"height": 32})", "width: missing"},
      {R"({"width": 0, "height": 32})", "width: expected a whole number"},
      {R"({"width": 64, "height": 2.5})", "height: expected a whole number"},
      {R"({"width": 64, "height": 32, "file": "../secret.png"})", "leaves the pack folder"},
      {R"({"width": 64, "height": 32, "file": "ui/../../secret.png"})", "leaves the pack folder"},
      {R"({"width": 64, "height": 32, "file": "/etc/hostname"})", "must be relative"},
      {R"({"width": 64, "height": 32, "file": "ui/missing.png"})", "no file ui/missing.png"},
      {R"({"width": 64, "height": 32, "border": [40, 0, 40, 0]})", "does not fit"},
      {R"({"width": 64, "height": 32, "border": [1, 2, 3]})", "border: expected"},
      {R"({"width": 64, "height": 32, "colour": 1})", "colour: unknown field"},
      {R"([64, 32])", "expected {"},
  };
  for (const Case& c : cases) {
    assets(std::string(R"({"bad": )") + c.entry + "}");
    try {
      ft::Pack::load(dir);
      // Reached only when the load did not throw; the failure is recorded and the remaining cases
      // still run.
      ADD_FAILURE() << c.entry << " was accepted";
    } catch (const ft::LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("sprite bad"), std::string::npos) << e.what();
    }
  }
}

TEST(Sprite, MadeInCode) {
  auto s = ft::Sprite::make("flag", 16, 8, {2, 2, 2, 2});
  auto pack = ft::Pack::empty();
  pack->add<ft::Sprite>(s);
  EXPECT_EQ(pack->asset<ft::Sprite>("flag"), s.get());
  EXPECT_THROW(ft::Sprite::make("none", 0, 8), std::invalid_argument);
  // The borders need 10 + 10 = 20, more than the width of 16.
  EXPECT_THROW(ft::Sprite::make("wide", 16, 8, {10, 0, 10, 0}), std::invalid_argument);
}

}  // namespace
}  // namespace fttest
