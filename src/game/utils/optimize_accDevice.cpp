#include "game/utils/optimize_accDevice.h"

#include "platform/device.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

void optimize_accDevice::start() {
  apply(world().device().systemMemorySize());
}

void optimize_accDevice::apply(int memoryMb) {
  if (memoryMb >= kLowMemoryMb) return;
  std::size_t entry = memoryMb < kVeryLowMemoryMb ? 1 : 0;
  // Less memory also draws less: shadows and the resolution go down with the draw distance.
  ft::RenderQuality::lowerTo(world(),
                             memoryMb < kVeryLowMemoryMb ? ft::QualityLevel::Low : ft::QualityLevel::Medium);
  // A short list leaves every camera as it was (not half cut).
  if (arrayI.size() <= entry) return;
  for (auto& ref : cams_)
    if (ft::Camera* cam = ref.get()) cam->farClipPlane = float(arrayI[entry]);
}

FT_COMPONENT(optimize_accDevice) {
  t.field("arrayI", &optimize_accDevice::arrayI);
  t.field("cams_", &optimize_accDevice::cams_);
  t.method("apply", &optimize_accDevice::apply);
}

}  // namespace game
