// The registered UI component types, their enums and the "sprite" asset kind.
#include "engine/ui/fields.h"
#include "platform/pack.h"
#include "platform/ui.h"

namespace ft {

namespace detail {
// Referenced by installUI so that these registrations are linked into every program that uses the UI.
void linkUiTypes() {}
}  // namespace detail

using namespace uidetail;

// Runs once during static initialization, in an order not fixed against other source files, so
// nothing called here may count on their global objects being built. The bool exists to give the
// lambda a moment to run.
[[maybe_unused]] static const bool enumsRegistered = [] {
  // The numbers go row by row, three to a row, as row * 3 + column: MiddleRight is 1 * 3 + 2 = 5.
  registerEnum<TextAnchor>({{"UpperLeft", 0},
                            {"UpperCenter", 1},
                            {"UpperRight", 2},
                            {"MiddleLeft", 3},
                            {"MiddleCenter", 4},
                            {"MiddleRight", 5},
                            {"LowerLeft", 6},
                            {"LowerCenter", 7},
                            {"LowerRight", 8}});
  registerEnum<ImageType>({{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}});
  registerEnum<FillMethod>({{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
  registerEnum<CanvasScaleMode>({{"MatchWidthOrHeight", 0}, {"FitInside", 1}});
  registerEnum<Transition>({{"None", 0}, {"ColorTint", 1}});
  registerEnum<ScrollbarDirection>(
      {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  // The result is handed over as a pointer to const void. The shared pointer keeps the original
  // deleter, so the Sprite is still destroyed as its own type, but whoever takes it out must cast
  // back to the right type.
  registerAssetKind("sprite", [](const std::string& name, const json& entry, const Pack& pack) {
    return std::shared_ptr<const void>(Sprite::fromJson(name, entry, pack.settings.root));
  });
  return true;
}();

// Each entry ties a text name to a member. The strings do not follow when a member is renamed.
FT_COMPONENT(Canvas) {
  t.field("referenceResolution", &Canvas::referenceResolution);
  t.field("scaleMode", &Canvas::scaleMode);
  t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  t.field("sortingOrder", &Canvas::sortingOrder);
  t.field("ownScale", &Canvas::ownScale);
  t.onePerObject();
}

FT_COMPONENT(RectTransform) {
  t.field("anchorMin", &RectTransform::anchorMin);
  t.field("anchorMax", &RectTransform::anchorMax);
  t.field("pivot", &RectTransform::pivot);
  t.field("anchoredPosition", &RectTransform::anchoredPosition);
  t.field("sizeDelta", &RectTransform::sizeDelta);
  t.onePerObject();
}

// Graphic and Selectable are abstract: scenes use their concrete types; references may name them.
FT_COMPONENT(Graphic) {}
// Registered without fields: Button and Scrollbar name it as their base and add the shared fields
// themselves through selectableFields.
FT_COMPONENT(Selectable) {}

FT_COMPONENT(Text) {
  graphicFields(t);
  // Goes through text() and setText instead of a member pointer, so a write by name takes the same
  // path as a call from code.
  t.property<std::string>(
      "text", [](const Text& x) { return x.text(); }, [](Text& x, const std::string& s) { x.setText(s); });
  t.field("fontSize", &Text::fontSize);
  t.field("alignment", &Text::alignment);
  t.field("wrap", &Text::wrap);
  t.field("bestFit", &Text::bestFit);
  t.field("minFontSize", &Text::minFontSize);
}

FT_COMPONENT(Image) {
  graphicFields(t);
  t.field("sprite", &Image::sprite);
  t.runtimeField("overrideSprite", &Image::overrideSprite);
  t.field("imageType", &Image::imageType);
  t.field("fillMethod", &Image::fillMethod);
  // Written through the setter for the same reason as the text above.
  t.property<float>(
      "fillAmount", [](const Image& x) { return x.fillAmount(); },
      [](Image& x, const float& f) { x.setFillAmount(f); });
}

FT_COMPONENT(Button) {
  t.base<Selectable>();
  selectableFields(t);
  t.field("onClick", &Button::onClick);
  t.method("click", &Button::click);
}

FT_COMPONENT(Scrollbar) {
  t.base<Selectable>();
  selectableFields(t);
  t.field("direction", &Scrollbar::direction);
  t.field("handleRect", &Scrollbar::handleRect);
  t.property<float>(
      "size", [](const Scrollbar& x) { return x.size(); },
      [](Scrollbar& x, const float& s) { x.setSize(s); });
  // The value can be set by name in two ways, through this property and through the method below,
  // and both end in Scrollbar::setValue.
  t.property<float>(
      "value", [](const Scrollbar& x) { return x.value(); },
      [](Scrollbar& x, const float& v) { x.setValue(v); });
  t.field("onValueChanged", &Scrollbar::onValueChanged);
  t.method("setValue", &Scrollbar::setValue);
}

}  // namespace ft
