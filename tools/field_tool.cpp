// Builds a field of the farm pack: copies of a tile prefab laid out in a grid by matrixMaker, every
// mesh snapped onto the farm's ground by snapTScript, written as one prefab file.
//
//   ft_field_tool PACK_DIR TILE_PREFAB WIDTH LENGTH X Z OUT
//
// WIDTH tiles along z, LENGTH along x, the first tile at (X, ground, Z). The ground is the "World"
// object of the pack's gameplay scene (its colliders); the field object is on layer 24.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/core/scene_build.h"
#include "game/utils/matrixMaker.h"
#include "game/utils/snapTScript.h"
#include "platform/pack.h"
#include "platform/physics.h"
#include "platform/world.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::cerr << "usage: ft_field_tool PACK_DIR TILE_PREFAB WIDTH LENGTH X Z OUT\n";
    return 2;
  }
  try {
    auto pack = ft::Pack::load(argv[1]);
    const ft::Prefab* tile = pack->prefab(argv[2]);
    if (!tile) {
      std::cerr << argv[1] << ": no prefab '" << argv[2] << "'\n";
      return 2;
    }
    ft::World world(pack);
    ft::installPhysics(world);

    // The ground and everything else that stands in the world, without the game's controllers.
    const auto sceneFile = pack->settings.root / "scenes" / "gameplay.json";
    ft::ParsedJson scene = ft::parseJsonFile(sceneFile);
    ft::json ground = {{"objects", ft::json::array()}};
    for (auto& o : scene.value["objects"])
      if (o.value("name", "") == "World") ground["objects"].push_back(o);
    world.loadSceneFromText(ground.dump(), sceneFile.string());
    world.frame(1.0 / 60.0);

    ft::GameObject& field = world.createObject("Field");
    field.setLayer(24);
    auto& maker = field.addComponent<game::matrixMaker>();
    maker.width = std::stoi(argv[3]);
    maker.length = std::stoi(argv[4]);
    maker.square = false;
    ft::GameObject& first = world.instantiate(*tile, &field.transform());
    first.transform().setLocalPosition({std::stof(argv[5]), 2.0f, std::stof(argv[6])});
    maker.buttonG();
    world.frame(1.0 / 60.0);
    // Each tile rests on the ground by its soil slab; its stages stand on the tile.
    for (std::size_t i = 0; i < field.transform().childCount(); ++i) {
      ft::Transform& t = *field.transform().child(i);
      if (auto* r = t.gameObject().getComponent<ft::MeshRenderer>())
        if (auto b = game::snapTScript::rendererBounds(*r)) game::snapTScript::snapDown(t, *b);
    }

    // One line a tile: a copy of the tile prefab at its place.
    auto round = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
    std::ofstream out(argv[7]);
    out << "{\"name\": \"Field\", \"layer\": \"field\", \"children\": [\n";
    for (std::size_t i = 0; i < field.transform().childCount(); ++i) {
      const ft::Transform& t = *field.transform().child(i);
      const glm::vec3 p = t.localPosition();
      ft::json tileJson = {{"name", t.gameObject().name()},
                           {"prefab", argv[2]},
                           {"position", {round(p.x), round(p.y), round(p.z)}}};
      out << "  " << tileJson.dump() << (i + 1 < field.transform().childCount() ? ",\n" : "\n");
    }
    out << "]}\n";
    if (!out) {
      std::cerr << argv[7] << ": cannot write\n";
      return 1;
    }
    std::cout << argv[7] << ": " << field.transform().childCount() << " tiles\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 2;
  }
  return 0;
}
