// Which graphic and which control a screen point hits.
#include "ui_fixture.h"

namespace fttest {
namespace {

class HitTest : public UiWorld {
 protected:
  ft::GameObject* ui = nullptr;
  void SetUp() override {
    UiWorld::SetUp();
    ui = &canvas("Canvas");
  }
  std::string hitName(glm::vec2 p) const {
    ft::UiHit h = ft::raycastUi(*world, p);
    return h ? h.graphic->gameObject().name() : "-";
  }
};

TEST_F(HitTest, LaterSiblingsAndChildrenAreOnTop) {
  ft::Image& back = box("Back", *ui, 0, 0, 200, 200);
  box("Front", *ui, 100, 100, 200, 200);
  box("Child", back.gameObject(), 20, 20, 50, 50);  // inside Back, below Front
  EXPECT_EQ(hitName(at(150, 150)), "Front");
  EXPECT_EQ(hitName(at(50, 50)), "Child");
  EXPECT_EQ(hitName(at(10, 150)), "Back");
  EXPECT_EQ(hitName(at(500, 500)), "-");
  // Drawing Back last puts it (and its child) over Front.
  back.transform().setSiblingIndex(1);
  EXPECT_EQ(hitName(at(150, 150)), "Back");
}

TEST_F(HitTest, CanvasesBySortingOrderThenHierarchy) {
  ft::GameObject& high = canvas("High", 5);  // after Canvas in the hierarchy, sorts above it anyway
  ft::GameObject& low = canvas("Low", -1);
  box("OnCanvas", *ui, 0, 0, 100, 100);
  box("OnHigh", high, 50, 50, 100, 100);
  box("OnLow", low, 0, 0, 300, 300);
  EXPECT_EQ(hitName(at(60, 60)), "OnHigh");
  EXPECT_EQ(hitName(at(10, 10)), "OnCanvas");
  EXPECT_EQ(hitName(at(250, 250)), "OnLow");
  // Equal orders: the later canvas in the hierarchy is on top.
  high.getComponent<ft::Canvas>()->sortingOrder = 0;
  low.getComponent<ft::Canvas>()->sortingOrder = 0;
  EXPECT_EQ(hitName(at(60, 60)), "OnLow");
  // A disabled canvas hides everything on it.
  low.getComponent<ft::Canvas>()->setEnabled(false);
  EXPECT_EQ(hitName(at(60, 60)), "OnHigh");
  ASSERT_EQ(ft::canvasesInDrawOrder(*world).size(), 2u);
}

TEST_F(HitTest, HiddenAndNonTargetGraphicsLetPressesThrough) {
  box("Bottom", *ui, 0, 0, 100, 100);
  ft::Image& inactive = box("Inactive", *ui, 0, 0, 100, 100);
  ft::Image& disabled = box("Disabled", *ui, 0, 0, 100, 100);
  ft::Image& noTarget = box("NoTarget", *ui, 0, 0, 100, 100);
  ft::Image& underInactive = box("UnderInactive", inactive.gameObject(), 0, 0, 100, 100);
  inactive.gameObject().setActive(false);
  disabled.setEnabled(false);
  noTarget.raycastTarget = false;
  (void)underInactive;
  EXPECT_EQ(hitName(at(50, 50)), "Bottom");
  noTarget.raycastTarget = true;
  EXPECT_EQ(hitName(at(50, 50)), "NoTarget");
}

TEST_F(HitTest, TheControlIsFoundUpTheHierarchyAndANonInteractableOneBlocks) {
  ft::Button& lower = button("Lower", *ui, 0, 0, 300, 300);
  ft::Button& upper = button("Upper", *ui, 0, 0, 100, 100);
  ft::Image& label = box("Label", upper.gameObject(), 0, 0, 50, 50);  // a graphic without its own control

  ft::UiHit h = ft::raycastUi(*world, at(10, 10));
  EXPECT_EQ(h.graphic, &label);
  EXPECT_EQ(h.control, &upper);
  EXPECT_EQ(ft::raycastUi(*world, at(200, 200)).control, &lower);

  // Not interactable: it still takes the hit, and nothing below gets the press.
  upper.setInteractable(false);
  h = ft::raycastUi(*world, at(10, 10));
  EXPECT_EQ(h.graphic, &label);
  EXPECT_EQ(h.control, nullptr);

  // A disabled control is skipped: the next one up takes the press.
  ft::Button& outer = button("Outer", *ui, 400, 0, 200, 200);
  ft::Button& inner = button("Inner", outer.gameObject(), 0, 0, 50, 50);
  EXPECT_EQ(ft::raycastUi(*world, at(410, 10)).control, &inner);
  inner.setEnabled(false);
  EXPECT_EQ(ft::raycastUi(*world, at(410, 10)).control, &outer);
}

}  // namespace
}  // namespace fttest
