// The committed models and sounds are what tools/gen_models.cpp and tools/gen_sounds.cpp write
// today: each generator is run into a scratch folder for the files of every folder it fills, and
// the results are compared with the committed ones (within a rounding step, since maths libraries
// may round the last bit differently on another machine). After changing a generator, rebuild the
// targets gen_models and gen_sounds and commit what they write.
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/render/OpenAlBackend.h"
#include "platform/render.h"

namespace fttest {
namespace {

const std::filesystem::path kSource = FT_SOURCE_DIR;

// The stems of the files with `extension` in a committed folder.
std::vector<std::string> stems(const std::filesystem::path& dir, const char* extension) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == extension) out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Runs `tool` into a fresh scratch folder for `names`; returns the folder.
std::filesystem::path generate(const char* tool, const std::vector<std::string>& names,
                               const std::string& tag) {
  // A folder of this run's own: several checkouts may run these tests at once.
  auto out =
      std::filesystem::temp_directory_path() / ("ft_generated_" + tag + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(out);
  std::string cmd = std::string("'") + tool + "' '" + out.string() + "'";
  for (auto& n : names) cmd += " " + n;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return out;
}

TEST(GeneratedContent, CommittedModelsAreWhatTheGeneratorWrites) {
  for (const char* folder : {"content/common/models", "content/city/models", "content/farm/models",
                             "tests/fixtures/packs/render/models", "tests/fixtures/packs/addon/models"}) {
    SCOPED_TRACE(folder);
    auto names = stems(kSource / folder, ".glb");
    ASSERT_FALSE(names.empty());
    auto fresh = generate(FT_GEN_MODELS, names, "models");
    for (auto& n : names) {
      SCOPED_TRACE(n);
      auto a = ft::Mesh::loadGlb(kSource / folder / (n + ".glb"));
      auto b = ft::Mesh::loadGlb(fresh / (n + ".glb"));
      ASSERT_EQ(a->indices, b->indices);
      ASSERT_EQ(a->positions.size(), b->positions.size());
      ASSERT_EQ(a->colors, b->colors);
      for (std::size_t i = 0; i < a->positions.size(); ++i) {
        ASSERT_LT(glm::length(a->positions[i] - b->positions[i]), 1e-5f) << "vertex " << i;
        ASSERT_LT(glm::length(a->normals[i] - b->normals[i]), 1e-5f) << "vertex " << i;
        ASSERT_LT(glm::length(a->uvs[i] - b->uvs[i]), 1e-5f) << "vertex " << i;
      }
      ASSERT_EQ(a->parts.size(), b->parts.size());
      for (std::size_t p = 0; p < a->parts.size(); ++p) {
        EXPECT_EQ(a->parts[p].firstIndex, b->parts[p].firstIndex);
        EXPECT_EQ(a->parts[p].indexCount, b->parts[p].indexCount);
        EXPECT_EQ(a->parts[p].color, b->parts[p].color);
        EXPECT_EQ(bool(a->parts[p].texture), bool(b->parts[p].texture));
        if (a->parts[p].texture) {
          EXPECT_EQ(a->parts[p].texture->pixels, b->parts[p].texture->pixels);
        }
      }
    }
  }
}

TEST(GeneratedContent, CommittedSoundsAreWhatTheGeneratorWrites) {
  for (const char* folder :
       {"content/farm/sounds", "content/common/sounds", "tests/fixtures/packs/addon/sounds"}) {
    SCOPED_TRACE(folder);
    auto names = stems(kSource / folder, ".wav");
    ASSERT_FALSE(names.empty());
    auto fresh = generate(FT_GEN_SOUNDS, names, "sounds");
    for (auto& n : names) {
      SCOPED_TRACE(n);
      auto a = ft::render::readWav(kSource / folder / (n + ".wav"));
      auto b = ft::render::readWav(fresh / (n + ".wav"));
      ASSERT_EQ(a.channels, b.channels);
      ASSERT_EQ(a.frequency, b.frequency);
      ASSERT_EQ(a.samples.size(), b.samples.size());
      int worst = 0;
      for (std::size_t i = 0; i < a.samples.size(); ++i)
        worst = std::max(worst, std::abs(int(a.samples[i]) - int(b.samples[i])));
      EXPECT_LE(worst, 2) << "samples differ by more than rounding";
    }
  }
}

}  // namespace
}  // namespace fttest
