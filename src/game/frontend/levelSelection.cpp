/*
 * Runs the level selection screen: it draws the grid from the stored count of open levels and
 * turns a press into a stored level and a delayed scene load. start() lays the grid out through
 * init1(), and a completed reward video raises the count and lays it out again, so the layout code
 * has to be repeatable. Buttons come from the children of levelsParent or from levelsArrayz, and
 * in both cases index i stands for level i + 1.
 */
#include "game/frontend/levelSelection.h"

#include <string>

#include "game/ads/ZEPAdsManager.h"
#include "game/core/playerPrefz.h"
#include "game/core/statics_.h"
#include "game/frontend/adszManager.h"
#include "game/frontend/partnerCalls.h"
#include "game/services/ZEPAnalyticsManager.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/sequence.h"
#include "platform/store.h"
#include "platform/world.h"

namespace game {

namespace {

void show(const ft::Ref<ft::GameObject>& o, bool on) {
  if (auto* p = o.get()) p->setActive(on);
}

// An index past the last child gives null, which showChild() ignores, so the layout can ask for
// children that a button does not have.
ft::GameObject* childOf(const ft::Transform& t, std::size_t i) {
  return i < t.childCount() ? &t.child(i)->gameObject() : nullptr;
}

void showChild(const ft::Transform& t, std::size_t i, bool on) {
  if (auto* c = childOf(t, i)) c->setActive(on);
}

// The lock image this screen made on a button earlier, if any.
ft::GameObject* madeLock(const ft::Transform& t) {
  // The name is the sole record of a made lock, so a scene child with the same name would be taken
  // for one.
  for (std::size_t i = 0; i < t.childCount(); ++i)
    if (t.child(i)->gameObject().name() == levelSelection::kMadeLockName) return &t.child(i)->gameObject();
  return nullptr;
}

// Waits in real time, so a changed time scale does not stretch the delay. The arguments are taken
// by value because the sequence goes on after its caller has returned.
ft::Sequence loadAfterRealSeconds(double seconds, int buildIndex) {
  co_await ft::waitReal(seconds);
  ft::SceneManager::loadScene(buildIndex);
}

}  // namespace

void levelSelection::awake() {
  // Returns the game to normal speed in case it was left slowed or stopped.
  ft::Time::setTimeScale(1);
  adszManager::commonInEveryAwake();
}

void levelSelection::start() {
  ft::AudioListener::setPause(false);
  show(loadingPanel, false);
  refreshCash();
  playerPrefz::setOpenLevels(playerPrefz::getOpenLevels());
  init1();
  if (auto* s = bgSound.get()) {
    if (statics_::music) {
      s->loop = true;
      s->volume = statics_::UNI_VOLUME;
      s->play();
    } else {
      // Mutes the source as well as not starting it, in case it is already playing.
      s->volume = 0;
    }
  }
  init1();
}

void levelSelection::update() {
  if (deleteall) world().store().deleteAll();
}

void levelSelection::refreshCash() {
  if (auto* t = MyCash.get()) t->setText(std::to_string(playerPrefz::getCash()) + " ");
}

// Mode 1 swaps the mode panel for the level grid; other values are stored too, but lead to the
// shop objects.
void levelSelection::M_mode(int i) {
  statics_::MODE = i;
  ft::log::info("AD And Analytics");
  if (i == 1) {
    show(M_PANEL, false);
    show(M_LEVELS, true);
  } else {
    shopButton();
  }
}

void levelSelection::wirePlay(ft::Button& b, int level) {
  // Buttons wired in the scene keep their own actions. Ours are replaced, not added again, so a
  // grid laid out more than once still starts the level once per press.
  if (!b.onClick.calls().empty()) return;
  b.onClick.removeAllListeners();
  // The listener captures a Ref instead of a bare this, so each press can test whether the
  // component is still there.
  ft::Ref<levelSelection> self(this);
  b.onClick.addListener([self, level] {
    if (auto* s = self.get()) s->levelPlay(level);
  });
}

// The count is read again on each call, so a caller that changes it must store the new value
// first.
void levelSelection::init1() {
  const int open = playerPrefz::getOpenLevels();
  if (B_transformArray)
    layOutArray(open);
  else
    layOutChildren(open);
}

// Works in passes whose order matters, because the later ones override the first. The first sets
// the locked or open look, the second makes the buttons pressable and hides child 0, and the third
// puts level pictures on the open buttons.
void levelSelection::layOutChildren(int open) {
  ft::GameObject* parent = levelsParent.get();
  if (!parent) return;
  const ft::Transform& grid = parent->transform();
  for (std::size_t i = 0; i < grid.childCount(); ++i) {
    ft::Transform& t = *grid.child(i);
    auto* button = t.gameObject().getComponent<ft::Button>();
    auto* face = t.gameObject().getComponent<ft::Image>();
    // With open at 3, indexes 0 to 2 are unlocked, which are levels 1 to 3.
    if (int(i) < open) {
      if (button) {
        wirePlay(*button, int(i) + 1);
        button->setInteractable(true);
      }
      // Clearing the override brings back the button's own picture if an earlier layout had put
      // the lock on it.
      if (face) face->overrideSprite = nullptr;
      if (!B_hideNumbers) showChild(t, 0, true);
      if (t.childCount() > 1) showChild(t, 3, false);
      // A lock made for this button while it was locked goes with the lock.
      if (auto* lock = madeLock(t)) lock->setActive(false);
    } else {
      if (button) button->setInteractable(false);
      // Without a lock sprite this pass leaves the look of a locked button alone.
      if (lock2d) {
        showChild(t, 0, false);
        if (!B_insideLock) {
          if (face) face->overrideSprite = lock2d;
          ft::log::info("IF");
        } else if (t.childCount() >= 2) {
          // Child 1 serves as the lock here. A button that had one child also comes this way once
          // a lock has been made on it, since it then has two.
          showChild(t, 1, true);
          ft::log::info("Else IF");
        } else {
          // One made lock per button, however often the grid is laid out.
          ft::GameObject* lock = madeLock(t);
          if (!lock) {
            lock = &world().createObject(kMadeLockName, &t);
            auto& rt = lock->addComponent<ft::RectTransform>();
            // The size is taken from the sprite, so the lock keeps the proportions of its image.
            rt.sizeDelta = {float(lock2d->width), float(lock2d->height)};
            lock->addComponent<ft::Image>().sprite = lock2d;
          }
          lock->setActive(true);
          lock->transform().setLocalPosition(P_insideLock);
          lock->transform().setLocalPosition(kMadeLockPosition);
          lock->transform().setLocalScale(glm::vec3(1.0f));
          if (auto* rt = lock->getComponent<ft::RectTransform>())
            rt->anchoredPosition = {kMadeLockPosition.x, kMadeLockPosition.y};
          ft::log::info("Else");
        }
      }
    }
  }
  ft::log::info("Total Open Levels: {}", open);
  // In the end every button takes presses and no number shows: the faces carry the numbers, and
  // a locked button without a scene action does nothing when pressed.
  for (std::size_t i = 0; i < grid.childCount(); ++i) {
    ft::Transform& t = *grid.child(i);
    if (auto* button = t.gameObject().getComponent<ft::Button>()) button->setInteractable(true);
    showChild(t, 0, false);
  }
  if (useLvnSprites) {
    // Stops at the end of the grid or at the open count, whichever comes first. With 10 buttons
    // and 4 open, indexes 0 to 3 are handled, and one past the end of lvn_sprites keeps the
    // picture it has.
    for (std::size_t i = 0; i < grid.childCount() && int(i) < open; ++i) {
      ft::Transform& t = *grid.child(i);
      if (i < lvn_sprites.size())
        if (auto* face = t.gameObject().getComponent<ft::Image>()) face->sprite = lvn_sprites[i];
      if (!B_hideNumbers) showChild(t, 1, true);
      ft::log::info("1");
    }
  }
}

// Unlike the child grid, this layout leaves locked buttons unpressable and writes the level number
// into the label itself.
void levelSelection::layOutArray(int open) {
  for (std::size_t i = 0; i < levelsArrayz.size(); ++i) {
    ft::Transform* t = levelsArrayz[i].get();
    // An empty slot is skipped but still counts, so the buttons after it keep their level numbers.
    if (!t) continue;
    auto* button = t->gameObject().getComponent<ft::Button>();
    auto* face = t->gameObject().getComponent<ft::Image>();
    ft::GameObject* label = childOf(*t, 0);
    if (int(i) < open) {
      if (button) {
        wirePlay(*button, int(i) + 1);
        button->setInteractable(true);
      }
      if (face) face->overrideSprite = nullptr;
      if (label) {
        label->setActive(true);
        if (auto* text = label->getComponentInChildren<ft::Text>(true)) text->setText(std::to_string(i + 1));
      }
    } else {
      if (button) button->setInteractable(false);
      if (lock2d) {
        if (face) face->overrideSprite = lock2d;
        if (label) label->setActive(false);
      }
    }
  }
}

void levelSelection::levelPlay(int i) {
  // The level has to be stored before either route, because neither shopButton() nor realPlay() is
  // given the number. On the shop route nothing is loaded here; that waits for a separate call to
  // realPlay().
  playerPrefz::setCurrentLevel(MODE_LEVELS, i);
  if (OpenShopAfterPlay)
    shopButton();
  else
    realPlay();
  show(M_LEVELS, false);
  // Both the ad and the analytics event depend on the ad manager being there; the start of the
  // level does not.
  if (auto* ads = ZEPAdsManager::instance.get()) {
    ads->ShowInterstitial();
    ZEPAnalyticsManager::send("StartLevel-" + std::to_string(i) + "-FromMainMenu");
  }
}

void levelSelection::realPlay() {
  // The panel goes up first so that it covers the two seconds before the load.
  show(loadingPanel, true);
  startSequence(loadAfterRealSeconds(2.0, statics_::scene_number_gamePlay));
}

void levelSelection::shopButton() {
  for (auto& o : listShop) show(o, true);
}

void levelSelection::back() {
  show(loadingPanel, true);
  // Relies on the scene to return to being directly before this one in build order: from index 2
  // it loads index 1. The index is worked out now, not after the wait.
  startSequence(loadAfterRealSeconds(2.0, world().activeSceneIndex() - 1));
}

void levelSelection::zwatchVideoButton() {
  ft::log::info("AD And Analytics");
  auto* ads = ZEPAdsManager::instance.get();
  if (!ads) {
    ft::log::info("levelSelection: no ad manager, no unlock video");
    return;
  }
  // The answer may come after this screen is gone, so the callback holds a Ref and tests it before
  // use.
  ads->ShowRewardedVideo([self = ft::Ref<levelSelection>(this)](bool adState) {
    if (self) self->OnRewardedComplete(adState);
  });
}

void levelSelection::OnRewardedComplete(bool adState) {
  // An unsuccessful video changes nothing. A successful one turns, say, 5 open levels into 6, and
  // the new layout unlocks that button without reloading the scene.
  if (!adState) return;
  ft::log::info("rewardLevel");
  playerPrefz::setOpenLevels(playerPrefz::getOpenLevels() + 1);
  init1();
}

void levelSelection::TurnOnLevelselection() {
  show(M_LEVELS, true);
}

void levelSelection::changeScene(int number) {
  ft::SceneManager::loadScene(number);
}

void levelSelection::additional(int i) {
  // Values outside 0 to 2 are ignored, leaving the stored game type as it was.
  if (i >= 0 && i <= 2) world().store().setInt(playerPrefz::GAME_TYPE, i);
}

void levelSelection::SetLevel() {
  world().store().setInt(playerPrefz::MY_LEVEL, 7);
  ft::log::info("My Level");
}

void levelSelection::playButtonSound() {
  if (!statics_::sound) return;
  if (auto* s = buttonSound.get()) s->play();
}

// The strings are separate from the C++ names, so renaming a member does not rename what is
// registered here.
FT_COMPONENT(levelSelection) {
  t.field("loadingPanel", &levelSelection::loadingPanel);
  t.field("levelsParent", &levelSelection::levelsParent);
  t.field("listShop", &levelSelection::listShop);
  t.field("MyCash", &levelSelection::MyCash);
  t.field("bgSound", &levelSelection::bgSound);
  t.field("buttonSound", &levelSelection::buttonSound);
  t.field("lock2d", &levelSelection::lock2d);
  t.field("OpenShopAfterPlay", &levelSelection::OpenShopAfterPlay);
  t.field("lvn_sprites", &levelSelection::lvn_sprites);
  t.field("useLvnSprites", &levelSelection::useLvnSprites);
  t.field("deleteall", &levelSelection::deleteall);
  t.field("B_transformArray", &levelSelection::B_transformArray);
  t.field("B_hideNumbers", &levelSelection::B_hideNumbers);
  t.field("S_customLevel", &levelSelection::S_customLevel);
  t.field("B_insideLock", &levelSelection::B_insideLock);
  t.field("P_insideLock", &levelSelection::P_insideLock);
  t.field("levelsArrayz", &levelSelection::levelsArrayz);
  t.field("MODE_LEVELS", &levelSelection::MODE_LEVELS);
  t.field("M_PANEL", &levelSelection::M_PANEL);
  t.field("M_LEVELS", &levelSelection::M_LEVELS);
  t.field("once", &levelSelection::once);
  t.method("M_mode", &levelSelection::M_mode);
  t.method("levelPlay", &levelSelection::levelPlay);
  t.method("back", &levelSelection::back);
  t.method("zwatchVideoButton", &levelSelection::zwatchVideoButton);
  t.method("OnRewardedComplete", &levelSelection::OnRewardedComplete);
  t.method("TurnOnLevelselection", &levelSelection::TurnOnLevelselection);
  t.method("shopButton", &levelSelection::shopButton);
  t.method("playButtonSound", &levelSelection::playButtonSound);
  t.method("additional", &levelSelection::additional);
  t.method("SetLevel", &levelSelection::SetLevel);
  t.method("changeScene", &levelSelection::changeScene);
  t.method("realPlay", &levelSelection::realPlay);
  t.method("refreshCash", &levelSelection::refreshCash);
  t.method("init1", &levelSelection::init1);
}

}  // namespace game
