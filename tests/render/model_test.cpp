// The drawing data that headless runs load: primitives, model assets from glTF files, textures from
// patterns and pack entries, cameras' projections, render settings, the per-frame draw list and the display
// settings.
#include <fstream>
#include <functional>

#include <set>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render_model/display_settings.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/render.h"

namespace fttest {
namespace {

// Shared check for a mesh that can be drawn: whole triangles, one normal, uv and colour for each
// position, indices in range and normals of unit length. A failed ASSERT leaves only this helper,
// so the calling test still runs its own checks.
void expectWellFormed(const ft::Mesh& m) {
  ASSERT_FALSE(m.indices.empty());
  EXPECT_EQ(m.indices.size() % 3, 0u);
  EXPECT_EQ(m.normals.size(), m.positions.size());
  EXPECT_EQ(m.uvs.size(), m.positions.size());
  EXPECT_EQ(m.colors.size(), m.positions.size());
  // With the sizes above equal, an index below the position count is also in range for the
  // normals, uvs and colours.
  for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
  for (auto& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f);
}

TEST(Mesh, PrimitivesFillTheUnitCubeConventions) {
  struct Case {
    const char* name;
    ft::Mesh mesh;
    glm::vec3 lo, hi;
  } cases[] = {
      {"box", ft::Mesh::box(), glm::vec3(-0.5f), glm::vec3(0.5f)},
      {"sphere", ft::Mesh::sphere(), glm::vec3(-0.5f), glm::vec3(0.5f)},
      {"cylinder", ft::Mesh::cylinder(), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"capsule", ft::Mesh::capsule(), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"plane", ft::Mesh::plane(), {-5, 0, -5}, {5, 0, 5}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectWellFormed(c.mesh);
    auto [lo, hi] = c.mesh.bounds();
    // The tolerance of 0.02 per axis leaves room for a faceted round shape to stop slightly short
    // of its ideal extent, while a wrong size or an off-centre mesh still fails.
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(lo[k], c.lo[k], 0.02f);
      EXPECT_NEAR(hi[k], c.hi[k], 0.02f);
    }
  }
  // Normals point away from the centre (lighting reads them).
  ft::Mesh s = ft::Mesh::sphere();
  for (std::size_t i = 0; i < s.positions.size(); ++i) {
    // Vertices closer than 0.1 to the centre are skipped, because a direction taken from so short
    // a vector says little about which way is out.
    if (glm::length(s.positions[i]) > 0.1f) {
      ASSERT_GT(glm::dot(s.normals[i], s.positions[i]), 0.0f);
    }
  }
  // Four cells along each side give 4 * 4 = 16 squares of two triangles each, hence 32.
  EXPECT_EQ(ft::Mesh::plane(10, 4).triangleCount(), 32u);
}

// The renderer skips the back faces of closed meshes only: a hole, a face turned the wrong way or
// a whole mesh turned inside out keeps both sides drawn.
TEST(Mesh, ClosedMeshesAreTheWatertightOnesTurnedOutward) {
  // Works on a copy, so the caller's mesh keeps its triangles. Only the three indices go and the
  // vertices stay: triangle 5 removes indices 15 to 17 and leaves its edges with a neighbour on
  // one side only.
  auto without = [](ft::Mesh m, std::size_t triangle) {
    m.indices.erase(m.indices.begin() + std::ptrdiff_t(triangle * 3),
                    m.indices.begin() + std::ptrdiff_t(triangle * 3 + 3));
    return m;
  };
  // Swapping two corners reverses the winding and leaves the stored normals alone, so closed() has
  // to notice the turn from the index order. Triangle 7 swaps indices 22 and 23.
  auto flipped = [](ft::Mesh m, std::size_t triangle) {
    std::swap(m.indices[triangle * 3 + 1], m.indices[triangle * 3 + 2]);
    return m;
  };
  auto insideOut = [](ft::Mesh m) {
    // Reversing every triangle keeps neighbours consistent with each other, so the mesh still has
    // no holes. Only a test of the overall orientation can tell it from a proper box.
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) std::swap(m.indices[t + 1], m.indices[t + 2]);
    return m;
  };
  ft::Mesh twoBoxes = ft::Mesh::box();
  // Each box remains watertight by itself, so the intersecting surfaces must not make the combined
  // mesh count as open.
  twoBoxes.append(ft::Mesh::box(), glm::translate(glm::mat4(1), glm::vec3(0.3f, 0.2f, 0)));  // overlapping
  ft::Mesh degenerate = ft::Mesh::box();
  // The triangle 0, 0, 1 has no area, yet it adds edges to the index list. The expected result is
  // that these do not spoil the closed box around it.
  degenerate.indices.insert(degenerate.indices.end(), {0, 0, 1});
  struct Case {
    const char* name;
    ft::Mesh mesh;
    bool closed;
  } cases[] = {
      {"box", ft::Mesh::box(), true},
      {"sphere (seams and poles)", ft::Mesh::sphere(), true},
      {"cylinder", ft::Mesh::cylinder(), true},
      {"capsule", ft::Mesh::capsule(), true},
      {"two overlapping boxes", twoBoxes, true},
      {"a box with a degenerate triangle", degenerate, true},
      {"plane", ft::Mesh::plane(), false},
      {"a box with a hole", without(ft::Mesh::box(), 5), false},
      {"a box with one face turned", flipped(ft::Mesh::box(), 7), false},
      {"a box inside out", insideOut(ft::Mesh::box()), false},
      {"empty", ft::Mesh{}, false},
  };
  // EXPECT rather than ASSERT lets the remaining shapes be checked after one fails. The empty mesh
  // must come out as not closed, although it has no open edge either.
  for (auto& c : cases) EXPECT_EQ(c.mesh.closed(), c.closed) << c.name;
  auto tractor = ft::Mesh::loadGlb(std::string(FT_TEST_FIXTURES) + "/packs/render/models/tractor.glb");
  EXPECT_TRUE(tractor->closed()) << "a model's separate closed pieces, mirrored from glTF's axes";
}

// Parts are contiguous, in order, and cover every index exactly once.
void expectPartsCoverTheMesh(const ft::Mesh& m) {
  // Without this check an empty part list would only show up as a mismatch in the final count.
  ASSERT_FALSE(m.parts.empty());
  uint32_t next = 0;
  for (auto& p : m.parts) {
    // Each part has to begin where the one before ended, which rules out gaps, overlaps and
    // reordering at once. If the first part holds 36 indices, the second must start at 36.
    EXPECT_EQ(p.firstIndex, next);
    EXPECT_GT(p.indexCount, 0u);
    EXPECT_EQ(p.indexCount % 3, 0u);
    next = p.firstIndex + p.indexCount;
  }
  // The loop proves only that the parts join up. This comparison catches indices left over after
  // the last part, which no part would draw.
  EXPECT_EQ(next, m.indices.size());
}

TEST(ModelAsset, TheFarmsModelsLoadWithTheirColouredParts) {
  auto pack = ft::Pack::load(ft::contentRoot() / "farm");
  auto models = pack->assets.find("model");
  // Stops the test before the iterator is dereferenced below.
  ASSERT_NE(models, pack->assets.end());
  // Entries that draw one part of a model (a wheel, a limb) stand at the part's pivot instead.
  std::set<std::string> parts;
  // Part names are collected from the JSON text of both folders, since the loaded meshes are only
  // looked up by name here. An entry counts as a part when it has a "node" key.
  for (const char* p : {"common", "farm"}) {
    std::ifstream in(ft::contentRoot() / p / "assets.json");
    const ft::json assets = ft::json::parse(in);
    for (auto& [name, entry] : assets["model"].items())
      if (entry.contains("node")) parts.insert(name);
  }
  // Exact counts: adding or removing a model or a part entry in the content means changing these
  // numbers too.
  EXPECT_EQ(models->second.size(), 53u);
  // Three tractors with a body, a front and a rear wheel make 9, and 9 + 1 + 6 + 4 = 20.
  EXPECT_EQ(parts.size(), 20u)
      << "three tractors' bodies and wheels, the trailer's wheel, the farmer's six parts, the bike's four";
  for (auto& [name, asset] : models->second) {
    SCOPED_TRACE(name);
    const auto* m = pack->asset<ft::Mesh>(name);
    // The pointer is dereferenced from here on, so a null result has to end the test.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, name);
    expectWellFormed(*m);
    expectPartsCoverTheMesh(*m);
    auto [lo, hi] = m->bounds();
    // Parts are exempt because their origin is the pivot and not the ground. The farmer's left
    // leg, for instance, reaches down to -0.95, below the limit of -0.6.
    if (!parts.count(name)) {
      EXPECT_GE(lo.y, -0.6f) << "models stand on the ground";
    }
  }
  // A part is the node's own mesh around its pivot: the wheel centred on its axle, which the whole
  // model places at the wheel's position; the body leaves the wheels out.
  for (const char* tractor : {"tractor", "heavyTractor", "vintageTractor"}) {
    SCOPED_TRACE(tractor);
    const ft::Mesh& whole = *pack->asset<ft::Mesh>(tractor);
    const ft::Mesh& wheel = *pack->asset<ft::Mesh>(std::string(tractor) + "WheelFront");
    const ft::Mesh& body = *pack->asset<ft::Mesh>(std::string(tractor) + "Body");
    auto [wlo, whi] = wheel.bounds();
    // The midpoint of the bounds must lie at the origin. A wheel that kept its place in the whole
    // model would be off by its distance from the model's origin.
    EXPECT_LT(glm::length((wlo + whi) * 0.5f), 1e-3f) << "centred on its axle";
    // The extent along X is the wheel's thickness and the extent along Y its diameter, so a wheel
    // turned onto another axis fails.
    EXPECT_LT(whi.x - wlo.x, whi.y - wlo.y) << "the axle runs along X";
    // One front and one rear wheel mesh each stand for a pair. The sum therefore matches only if
    // the body contains no wheel and loses nothing else.
    EXPECT_EQ(whole.triangleCount(),
              body.triangleCount() + 2 * wheel.triangleCount() +
                  2 * pack->asset<ft::Mesh>(std::string(tractor) + "WheelRear")->triangleCount());
    EXPECT_LT(body.bounds().first.y, 1.0f);
  }
  // The farmer's left leg hangs from the hip, on the left (-X) side of the whole figure.
  const ft::Mesh& leg = *pack->asset<ft::Mesh>("farmerLeftLeg");
  // The leg extends from -0.95 up to about zero, which puts its pivot at the upper end, where it
  // hangs.
  EXPECT_NEAR(leg.bounds().first.y, -0.95f, 1e-4f);
  EXPECT_GT(leg.bounds().second.y, -0.01f);
  // A car's body is red and its wheels dark; its lamps sit at the front (+Z), its left wheels at -X
  // (glTF's mirrored X axis is turned back), and the parts of one colour are drawn together.
  const ft::Mesh& car = *pack->asset<ft::Mesh>("car");
  // These flags gather over all parts with |=, so it does not matter which part has the colour.
  bool red = false, dark = false;
  for (auto& p : car.parts) {  // in linear light, as glTF keeps colours
    // Linear values are lower than the familiar sRGB ones: 0.05 here corresponds to about 0.25 in
    // sRGB.
    red |= p.color.x > 0.6f && p.color.y < 0.05f;
    dark |= p.color.x < 0.05f && p.color.y < 0.05f;
    EXPECT_EQ(p.texture, nullptr);
  }
  EXPECT_TRUE(red && dark);
  // The part order matters as well as the count, because the checks below take the lamps as part 3
  // and the body as part 0.
  EXPECT_EQ(car.parts.size(), 5u) << "body, roof, glass, lamps, tyres";
  const ft::MeshPart& lamps = car.parts[3];
  // Goes through the indices and not the vertices, because a part is a range of the index list.
  // Every corner the lamps use must lie beyond z = 1.9.
  for (uint32_t i = lamps.firstIndex; i < lamps.firstIndex + lamps.indexCount; ++i)
    ASSERT_GT(car.positions[car.indices[i]].z, 1.9f);
  // Every triangle faces outwards from the body's box (counter-clockwise seen from outside).
  const ft::MeshPart& body = car.parts[0];
  for (uint32_t i = body.firstIndex; i < body.firstIndex + body.indexCount; i += 3) {
    glm::vec3 a = car.positions[car.indices[i]], b = car.positions[car.indices[i + 1]],
              c = car.positions[car.indices[i + 2]];
    // The triangle's centre is measured from (0, 0.65, 0), a point inside the body, so the vector
    // points outwards even for faces below that height.
    glm::vec3 centre = (a + b + c) / 3.0f - glm::vec3(0, 0.65f, 0);
    // The cross product follows the winding, and a positive dot product means it points away from
    // the inner point. The stored normals play no part in this.
    ASSERT_GT(glm::dot(glm::cross(b - a, c - a), centre), 0.0f) << "triangle " << i / 3;
  }
}

TEST(ModelAsset, BadFilesAreRefusedNamingTheFile) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "ft_model_test";
  // Clears what an earlier run left behind, so that none.glb really is absent and no old file can
  // satisfy a case.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "models");
  std::ifstream in(ft::contentRoot() / "common/models/coin.glb", std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), {});
  // The byte edits below index into the header directly and need a file that was actually read.
  ASSERT_GT(good.size(), 100u);
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // loader sees the complete file.
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / "models" / name, std::ios::binary) << bytes;
  };
  write("good.glb", good);
  write("text.glb", "not a model at all");
  write("cut.glb", good.substr(0, good.size() / 2));
  std::string v1 = good;
  // Byte 4 is the low byte of the little-endian version number that follows the four-byte magic.
  v1[4] = 1;
  write("v1.glb", v1);
  // The JSON chunk intact, the binary chunk cut off: the accessors point past the data.
  std::string nobin = good;
  // Reads only the low two bytes of the chunk length, which is enough as long as the coin's JSON
  // is shorter than 65536 bytes.
  uint32_t jsonLen = uint32_t(uint8_t(good[12])) | uint32_t(uint8_t(good[13])) << 8;
  // Keeps the 12-byte file header, the 8-byte chunk header and the JSON, and drops everything
  // after.
  nobin.resize(20 + jsonLen);
  // The total length in bytes 8 to 11 is rewritten to match the shortened file. Otherwise the file
  // could be refused as truncated before the accessors are looked at.
  nobin[8] = char(nobin.size() & 0xff);
  nobin[9] = char(nobin.size() >> 8 & 0xff);
  nobin[10] = nobin[11] = 0;
  write("nobin.glb", nobin);
  struct Case {
    const char* entry;
    const char* message;  // empty: accepted
  } cases[] = {
      {R"({"file": "models/good.glb"})", ""},
      {R"({"file": "models/none.glb"})", "models/none.glb: no such file"},
      {R"({"file": "models/text.glb"})", "text.glb: not a glTF binary file"},
      {R"({"file": "models/cut.glb"})", "cut.glb: truncated"},
      {R"({"file": "models/v1.glb"})", "v1.glb: glTF binary version 1"},
      {R"({"file": "models/nobin.glb"})", "nobin.glb: "},
      {R"({"file": "../coin.glb"})", "leaves the pack folder"},
      {R"({"file": "models/good.gltf"})", "not a glTF binary (.glb)"},
      {R"({"file": "models/good.glb", "scale": 2})", "unknown key 'scale'"},
      {R"({"file": "models/good.glb", "node": "coin"})", ""},
      {R"({"file": "models/good.glb", "node": "Rim"})", "no node named 'Rim' (the nodes are: coin)"},
      {R"({"file": "models/good.glb", "node": 3})", "node: expected the name of a node"},
      {R"({"file": "models/good.glb", "node": ""})", "node: expected the name of a node"},
      {R"({})", "file: expected"},
  };
  // Both outcomes are tested in one pass. A case that loads must have an empty message, and a case
  // that throws must have a message that occurs within the error text. Any exception other than
  // DecodeError fails the test.
  for (auto& c : cases) {
    SCOPED_TRACE(c.entry);
    try {
      auto m = ft::Mesh::fromJson("coin", ft::json::parse(c.entry), dir);
      EXPECT_STREQ(c.message, "");
      expectWellFormed(*m);
    } catch (const ft::DecodeError& e) {
      EXPECT_NE(std::string(c.message), "") << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Files whose JSON says something wrong: each is refused with what is wrong.
  auto le32 = [](const std::string& b, std::size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
  };
  auto put32 = [](std::string& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(char(v >> (8 * k) & 0xff));
  };
  const uint32_t jsonBytes = le32(good, 12);
  const ft::json gltf = ft::json::parse(good.substr(20, jsonBytes));
  // The remainder starts with the binary chunk's own header, so it can be appended unchanged
  // behind a new JSON chunk.
  const std::string binChunk = good.substr(20 + jsonBytes);
  // Builds a complete file around altered JSON. Each call changes a fresh copy, so one case's
  // damage never reaches the next, and lengths are computed again so that only the intended change
  // is wrong.
  auto rebuilt = [&](const std::function<void(ft::json&)>& change) {
    ft::json j = gltf;
    change(j);
    // Chunks must be a multiple of four bytes long, so the text is padded with spaces, which JSON
    // ignores: 101 bytes become 104.
    std::string text = j.dump();
    while (text.size() % 4) text.push_back(' ');
    std::string out = "glTF";
    put32(out, 2);
    // The total covers the file header (12), the JSON chunk header (8), the padded text and the
    // binary chunk, whose header is already part of binChunk.
    put32(out, uint32_t(12 + 8 + text.size() + binChunk.size()));
    put32(out, uint32_t(text.size()));
    out += "JSON" + text + binChunk;
    return out;
  };
  // The row "as written" changes nothing and must load. It shows that rebuilding the file is
  // harmless, so the other rows are refused for their own change.
  struct Broken {
    const char* what;
    std::function<void(ft::json&)> change;
    const char* message;
  } broken[] = {
      {"as written", [](ft::json&) {}, ""},
      {"an outside buffer", [](ft::json& j) { j["buffers"][0]["uri"] = "../../../../etc/hostname"; },
       "etc/hostname"},
      {"a node cycle", [](ft::json& j) { j["nodes"][0]["children"] = {0}; }, "reached twice"},
      {"lines", [](ft::json& j) { j["meshes"][0]["primitives"][0]["mode"] = 1; }, "only triangle lists"},
      {"short positions",
       [](ft::json& j) {
         // Follows the attribute to its accessor and shortens only the positions. The other
         // attributes keep their count and no longer agree with it.
         int a = j["meshes"][0]["primitives"][0]["attributes"]["POSITION"];
         j["accessors"][a]["count"] = 3;
       },
       "entries for 3 positions"},
      {"data past the buffer",
       [](ft::json& j) {
         // The offset of 1 << 20 is 1048576 bytes, meant to lie far beyond the coin's small buffer
         // while the index count stays valid.
         int a = j["meshes"][0]["primitives"][0]["indices"];
         j["accessors"][a]["byteOffset"] = 1 << 20;
       },
       "runs past the end"},
      {"a missing material", [](ft::json& j) { j["meshes"][0]["primitives"][0]["material"] = 42; },
       "material 42 does not exist"},
  };
  for (auto& b : broken) {
    SCOPED_TRACE(b.what);
    // All cases reuse one file name, which works because each is written and loaded before the
    // next.
    write("changed.glb", rebuilt(b.change));
    try {
      auto m = ft::Mesh::loadGlb(dir / "models/changed.glb");
      EXPECT_STREQ(b.message, "");
      expectWellFormed(*m);
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(b.message), "") << e.what();
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
      // The loader is called directly here, without a pack entry, so the error itself has to say
      // which file is at fault.
      EXPECT_NE(std::string(e.what()).find("changed.glb"), std::string::npos) << e.what();
    }
  }

  // Every cut of the file is refused with a message, never a crash.
  for (std::size_t n = 0; n < good.size(); n += 61) {
    // The lengths tried are 0, 61, 122 and so on, beginning with an empty file.
    std::string cut = good.substr(0, n);
    // Shorter cuts have no complete length field to patch. For the others a matching total gets
    // past the length check, so the chunk reading has to find the shortage.
    if (n >= 12) {  // a header that claims the cut length: the chunks themselves are short
      cut[8] = char(n & 0xff);
      cut[9] = char(n >> 8 & 0xff);
      cut[10] = cut[11] = 0;
    }
    write("cut.glb", cut);
    EXPECT_THROW(ft::Mesh::loadGlb(dir / "models/cut.glb"), std::runtime_error) << n << " bytes";
  }
  // In a pack, the error names assets.json, the entry's line and the model.
  std::ofstream(dir / "project.json") << R"({"name": "broken", "scenes": []})";
  // The line breaks matter: the "bad" entry stands on the fourth line of this text, which is the
  // number expected from the error. The valid entry before it shows that the line belongs to the
  // entry and not to the section.
  std::ofstream(dir / "assets.json") << "{\n  \"model\": {\n    \"ok\": {\"file\": \"models/good.glb\"},\n"
                                        "    \"bad\": {\"file\": \"models/text.glb\"}\n  }\n}\n";
  try {
    ft::Pack::load(dir);
    // Reached only if loading did not throw.
    ADD_FAILURE() << "accepted";
  } catch (const ft::LoadError& e) {
    EXPECT_EQ(e.line(), 4);
    EXPECT_NE(std::string(e.what()).find("assets.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("model bad"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("text.glb"), std::string::npos) << e.what();
  }
}

TEST(MeshFilter, SharesBuiltInMeshesAndKeepsCustomOnes) {
  ft::log::setQuiet(true);
  ft::World w(ft::Pack::empty());
  auto& a = w.createObject("A").addComponent<ft::MeshFilter>();
  auto& b = w.createObject("B").addComponent<ft::MeshFilter>();
  a.shape = b.shape = ft::MeshShape::Sphere;
  // Compares pointers: two filters with the same built-in shape must share one mesh object, not
  // hold equal copies.
  EXPECT_EQ(a.mesh(), b.mesh());
  auto custom = std::make_shared<ft::Mesh>(ft::Mesh::box({1, 2, 3}));
  // Setting a mesh also switches the shape to Custom, and setting null goes back to Box, so the
  // filter is not left with a custom shape and no mesh.
  a.setMesh(custom);
  EXPECT_EQ(a.shape, ft::MeshShape::Custom);
  EXPECT_EQ(a.mesh(), custom);
  a.setMesh(nullptr);
  EXPECT_EQ(a.shape, ft::MeshShape::Box);
  // A model is the pack's asset; an unknown name draws a box and says so once.
  auto pack = ft::Pack::empty("models");
  auto coin = std::make_shared<ft::Mesh>(ft::Mesh::cylinder());
  coin->name = "coin";
  // The asset is found by the mesh's own name, so that has to be set before it is added.
  pack->add<ft::Mesh>(coin);
  ft::World pw(pack);
  auto& c = pw.createObject("C").addComponent<ft::MeshFilter>();
  c.shape = ft::MeshShape::Model;
  c.model = "coin";
  EXPECT_EQ(c.mesh(), coin);
  // Empties the captured log so that the count below covers only the unknown model. Two calls to
  // mesh() follow, and just one of them may write the line.
  ft::log::clearCapture();
  c.model = "spaceship";
  EXPECT_EQ(c.mesh()->name, "box");
  (void)c.mesh();
  int lines = 0;
  for (auto& l : ft::log::captured()) lines += l.text.find("no model 'spaceship'") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST(Texture, PackEntriesAreCheckedAndErrorsNamed) {
  std::filesystem::path root = std::string(FT_TEST_FIXTURES) + "/packs/render";
  struct Case {
    const char* entry;
    const char* message;  // empty: accepted
  } cases[] = {
      {R"({"pattern": "checker", "size": 8, "cells": 2, "colors": [[1,0,0], [0,0,1,1]]})", ""},
      {R"({"pattern": "stripes"})", ""},
      {R"({"pattern": "dots"})", "unknown pattern 'dots'"},
      {R"({"pattern": "checker", "size": 0})", "size:"},
      {R"({"pattern": "checker", "colors": [[1,0]]})", "colors[0]"},
      {R"({"file": "../outside.png"})", "leaves the pack folder"},
      {R"({"file": "textures/none.png"})", "does not exist"},
      {R"({"file": "project.json"})", "cannot read the picture"},
      {R"({"colour": [1,1,1]})", "unknown key 'colour'"},
      {R"({})", "expected \"file\" or \"pattern\""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.entry);
    try {
      auto t = ft::Texture::fromJson("t", ft::json::parse(c.entry), root);
      EXPECT_STREQ(c.message, "");
      // Four bytes per pixel: the 8 by 8 checker needs 256. The stripes entry gives no size and
      // must still be consistent.
      EXPECT_EQ(t->pixels.size(), std::size_t(t->width * t->height * 4));
    } catch (const ft::DecodeError& e) {
      EXPECT_NE(std::string(c.message), "") << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  auto t = ft::Texture::fromJson("t", ft::json::parse(R"({"pattern": "checker", "size": 4, "cells": 2,
                                                         "colors": [[1,0,0,1], [0,0,1,1]]})"),
                                 root);
  EXPECT_EQ(t->pixels[0], 255);                    // top-left cell: the first colour
  // With size 4 and 2 cells each cell is 2 pixels wide, so row 2, column 0 is in the second cell
  // down. The index is (2 * 4 + 0) * 4 + 2 = 34, the blue byte of that pixel.
  EXPECT_EQ(t->pixels[(2 * 4 + 0) * 4 + 2], 255);  // the cell below it: the second
  // A 2 by 2 picture takes 16 bytes, so 15 is one too few.
  EXPECT_THROW(ft::Texture::make("x", 2, 2, std::vector<uint8_t>(15)), std::invalid_argument);
}

TEST(Sprites, CodeMadeSymbolsAndPanels) {
  std::vector<uint8_t> px;
  ASSERT_TRUE(ft::drawSymbol("lock", 32, 32, px));
  // Captures px by reference and reads the fourth byte of a pixel: (16, 24) is at (24 * 32 + 16) *
  // 4 + 3 = 3139.
  auto alpha = [&](int x, int y) { return px[std::size_t(y * 32 + x) * 4 + 3]; };
  EXPECT_GT(alpha(10, 24), 200) << "the lock's body";
  EXPECT_EQ(alpha(16, 24), 0) << "its keyhole";
  EXPECT_EQ(alpha(1, 1), 0) << "transparent around the symbol";
  EXPECT_FALSE(ft::drawSymbol("banana", 32, 32, px));
  // A sprite without a symbol name is a rounded panel: opaque middle, cut corners.
  auto sprite = ft::Sprite::make("button_bg", 64, 32, glm::vec4(10));
  const ft::Texture& panel = ft::spritePicture(*sprite);
  EXPECT_EQ(panel.width, 64);
  EXPECT_EQ(panel.pixels[(16 * 64 + 32) * 4 + 3], 255);
  EXPECT_EQ(panel.pixels[3], 0);
  // Equal addresses show that the second call returned the picture already made.
  EXPECT_EQ(&ft::spritePicture(*sprite), &panel) << "drawn once";
}

TEST(Camera, ProjectsPointsAndCastsRaysConsistently) {
  ft::World w(ft::Pack::empty());
  ft::GameObject& o = w.createObject("Cam");
  o.transform().setPosition({0, 2, -10});
  // Turning on two axes makes mistakes in the rotation order or in a sign visible, which an
  // unrotated camera would hide.
  o.transform().setEulerAngles({10, 20, 0});
  auto& cam = o.addComponent<ft::Camera>();
  glm::vec2 screen(1280, 720);
  // Straight ahead lands in the middle of the screen.
  glm::vec3 ahead = o.transform().position() + o.transform().forward() * 25.0f;
  glm::vec3 p = cam.worldToScreenPoint(ahead, screen);
  EXPECT_NEAR(p.x, 640, 0.5f);
  EXPECT_NEAR(p.y, 360, 0.5f);
  // The z of a screen point is the distance along the camera's forward direction, here the 25
  // units used to place it.
  EXPECT_NEAR(p.z, 25, 1e-3f);
  // Right of the camera is right on the screen, up is up (y down on screen).
  EXPECT_GT(cam.worldToScreenPoint(ahead + o.transform().right(), screen).x, 640);
  EXPECT_LT(cam.worldToScreenPoint(ahead + o.transform().up(), screen).y, 360);
  // A point behind the camera gets a negative z, which is how a caller can tell it from one in
  // front.
  EXPECT_LT(cam.worldToScreenPoint(o.transform().position() - o.transform().forward(), screen).z, 0);
  // A ray through a pixel passes through the point that projects there.
  glm::vec3 target{3, 1, 12};
  glm::vec3 q = cam.worldToScreenPoint(target, screen);
  auto [origin, dir] = cam.screenPointToRay({q.x, q.y}, screen);
  // Projects the target onto the ray to find the nearest point on it. The formula holds only for a
  // direction of unit length, so a ray that is not normalised would fail too.
  glm::vec3 closest = origin + dir * glm::dot(target - origin, dir);
  EXPECT_LT(glm::length(closest - target), 0.01f);
}

TEST(Camera, MainCameraIsTheTaggedOneElseTheFirstByDepth) {
  auto pack = ft::Pack::load(std::string(FT_TEST_FIXTURES) + "/packs/render");
  ft::World w(pack);
  auto& a = w.createObject("A").addComponent<ft::Camera>();
  auto& b = w.createObject("B").addComponent<ft::Camera>();
  // The camera created first gets the larger depth, so creation order cannot produce the expected
  // result by chance.
  a.depth = 3;
  b.depth = 1;
  EXPECT_EQ(ft::Camera::mainOf(w), &b);
  EXPECT_EQ(ft::Camera::allCameras(w), (std::vector<ft::Camera*>{&b, &a}));
  // The tag wins although this camera has the larger depth, but only while the camera is enabled,
  // as the next step shows.
  a.gameObject().setTag("MainCamera");
  EXPECT_EQ(ft::Camera::mainOf(w), &a);
  a.setEnabled(false);
  EXPECT_EQ(ft::Camera::mainOf(w), &b);
  // Now one camera is disabled and the other sits on an inactive object, so none is left and the
  // result is null.
  b.gameObject().setActive(false);
  EXPECT_EQ(ft::Camera::mainOf(w), nullptr);
}

TEST(RenderSettings, SceneComponentThenPackSettingThenDefaults) {
  ft::log::setQuiet(true);
  auto pack = ft::Pack::empty();
  ft::World plain(pack);
  EXPECT_TRUE(ft::RenderEnvironment::of(plain).fog);
  EXPECT_EQ(ft::RenderEnvironment::of(plain).fogEnd, ft::RenderEnvironment{}.fogEnd);

  auto withSetting = ft::Pack::empty("look");
  // The setting differs from the default in fog, so the checks can tell which source was used.
  withSetting->settings.values["render"] = ft::json::parse(R"({"fog": false, "skyColor": [0, 0, 1, 1]})");
  ft::World w(withSetting);
  EXPECT_FALSE(ft::RenderEnvironment::of(w).fog);
  EXPECT_EQ(ft::RenderEnvironment::of(w).skyColor, glm::vec4(0, 0, 1, 1));

  // The scene's component turns fog on again, against the pack's false, which proves that it takes
  // precedence.
  w.loadSceneFromText(R"({"objects": [{"name": "Look", "components": [
      {"type": "RenderSettings", "fog": true, "fogStart": 5, "ambientColor": [0.1, 0.2, 0.3, 1]}]}]})");
  EXPECT_TRUE(ft::RenderEnvironment::of(w).fog);
  EXPECT_EQ(ft::RenderEnvironment::of(w).fogStart, 5.0f);
  EXPECT_EQ(ft::RenderEnvironment::of(w).ambientColor, glm::vec4(0.1f, 0.2f, 0.3f, 1));

  try {
    // Parsing directly throws and names the unknown key, whereas of() below must absorb a bad
    // setting and not throw.
    ft::RenderEnvironment::fromJson(ft::json::parse(R"({"fogg": true})"));
    ADD_FAILURE() << "accepted";
  } catch (const ft::DecodeError& e) {
    EXPECT_NE(std::string(e.what()).find("fogg"), std::string::npos) << e.what();
  }
  // A malformed pack setting falls back to the defaults.
  auto bad = ft::Pack::empty("bad");
  bad->settings.values["render"] = ft::json::parse(R"({"fog": "yes"})");
  ft::World b(bad);
  EXPECT_EQ(ft::RenderEnvironment::of(b).fog, ft::RenderEnvironment{}.fog);
}

TEST(DrawList, HoldsOnlyWhatTheCurrentFrameAdded) {
  ft::World w(ft::Pack::empty());
  ft::DrawList& list = ft::DrawList::of(w);
  EXPECT_EQ(&ft::DrawList::of(w), &list);
  // Marks belong to the frame in which they are added, so the frame is advanced before anything is
  // drawn.
  w.frame(1.0 / 60);
  list.line({0, 0, 0}, {1, 0, 0});
  list.box({0, 0, 0}, {1, 1, 1});
  list.hudText({{10, 10}, "hello", 20, {1, 1, 1, 1}});
  // One line plus the twelve edges of the box.
  EXPECT_EQ(list.lines().size(), 13u);
  EXPECT_EQ(list.hudTexts().size(), 1u);
  w.frame(1.0 / 60);
  EXPECT_TRUE(list.lines().empty()) << "last frame's marks are gone without anyone clearing them";
  EXPECT_TRUE(list.hudTexts().empty());
  // Adding one kind of mark in the new frame must not bring the older lines back.
  list.billboard({{0, 1, 0}, {1, 1}, {1, 1, 1, 1}});
  EXPECT_EQ(list.billboards().size(), 1u);
  EXPECT_TRUE(list.lines().empty());
}

TEST(DisplaySettings, CapBoundsTheTargetAndBadFilesFallBack) {
  ft::DisplaySettings s;
  s.frameRateCap = 60;
  struct Case {
    int target, want;
  } rates[] = {{-1, 60}, {0, 60}, {30, 30}, {60, 60}, {120, 60}};
  // A target of zero or less means no wish of its own and takes the cap. Otherwise the smaller of
  // the two wins: 30 stays 30 and 120 is held to 60.
  for (auto& c : rates) EXPECT_EQ(s.frameRateFor(c.target), c.want) << c.target;

  std::filesystem::path f = std::filesystem::temp_directory_path() / "ft_display_settings.json";
  // Clears the error before loading, so a message from an earlier case cannot be taken for this
  // one's.
  auto load = [&](const std::string& text, std::string& error) {
    std::ofstream(f) << text;
    error.clear();
    return ft::DisplaySettings::load(f, &error);
  };
  std::string error;
  auto ok = load(R"({"frameRateCap": 144, "pauseOnFocusLoss": false, "quality": "low"})", error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ok.frameRateCap, 144);
  EXPECT_FALSE(ok.pauseOnFocusLoss);
  EXPECT_EQ(ok.quality, ft::QualityLevel::Low);
  for (const char* bad :
       {R"({"frameRateCap": 0})", R"({"frameRateCap": 60.5})", R"({"pauseOnFocusLoss": 1})",
        R"({"vsync": true})", R"({"quality": "ultra"})", R"({"quality": 2})", "{nope", "[]"}) {
    SCOPED_TRACE(bad);
    auto d = load(bad, error);
    // The message has to contain the file's path, whether the fault is a bad value, an unknown
    // key, broken JSON or a list in place of an object.
    EXPECT_NE(error.find(f.string()), std::string::npos) << error;
    // One bad entry is enough to give defaults for all three fields checked here.
    EXPECT_EQ(d.frameRateCap, 60);
    EXPECT_TRUE(d.pauseOnFocusLoss);
    EXPECT_EQ(d.quality, ft::QualityLevel::Medium);
  }
  // A path that does not exist is no obstacle either: the default cap applies.
  auto missing = ft::DisplaySettings::load(f.string() + ".absent", &error);
  EXPECT_EQ(missing.frameRateCap, 60);
}

}  // namespace
}  // namespace fttest
