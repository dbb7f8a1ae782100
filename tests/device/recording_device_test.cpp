// The recording device that tests use in place of the desktop.
#include <gtest/gtest.h>

#include "engine/device/RecordingDevice.h"
#include "platform/log.h"

namespace {

// Mixes accepted and refused links with the other requests, then compares each kind with its own
// record. No fixture is used, so the test sets quiet mode itself and undoes it at the end.
TEST(RecordingDevice, RecordsEveryCallInOrder) {
  ft::log::setQuiet(true);
  ft::log::clearCapture();
  ft::RecordingDevice device;

  EXPECT_TRUE(device.openURL("https://example.com/a"));
  // The refused link is kept whole in refusedUrls(), but the log names its scheme alone, which is
  // why "token" must not be found there.
  EXPECT_FALSE(device.openURL("javascript:alert('token')"));
  EXPECT_TRUE(device.openURL("mailto:a@b.c?subject=hi"));
  // An empty link is refused as well and still leaves an entry in the refused list.
  EXPECT_FALSE(device.openURL(""));
  device.vibrate();
  device.vibrate();
  device.toast("Saved");
  device.toast("Level 2 unlocked");
  device.setScreenSleep(false);
  device.setScreenSleep(true);
  EXPECT_FALSE(device.quitRequested());
  device.quit();

  // The four calls are split by outcome, the first and third here and the second and fourth below,
  // each list in call order.
  EXPECT_EQ(device.openedUrls(),
            (std::vector<std::string>{"https://example.com/a", "mailto:a@b.c?subject=hi"}));
  EXPECT_EQ(device.refusedUrls(), (std::vector<std::string>{"javascript:alert('token')", ""}));
  EXPECT_TRUE(ft::log::capturedContains("refused a link with scheme 'javascript'"));
  EXPECT_FALSE(ft::log::capturedContains("token"));
  EXPECT_EQ(device.vibrations(), 2);
  EXPECT_EQ(device.toasts(), (std::vector<std::string>{"Saved", "Level 2 unlocked"}));
  // Both calls are kept, not just the final state, so a test can see that sleep was blocked and
  // later allowed again.
  EXPECT_EQ(device.screenSleepCalls(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(device.quitRequested());
  EXPECT_EQ(device.quitCalls(), 1);
  ft::log::setQuiet(false);
}

// The device returns what was set and not facts about the host, so a test can act as an Android
// phone on carrier data wherever it runs.
TEST(RecordingDevice, AnswersWithTheValuesSet) {
  ft::RecordingDevice device;
  device.setApplicationIdentifier("com.example.farm");
  device.setVersion("1.2.3");
  device.setPlatform(ft::RuntimePlatform::Android);
  device.setInternetReachability(ft::NetworkReachability::ViaCarrierDataNetwork);
  device.setSystemMemorySize(512);

  EXPECT_EQ(device.applicationIdentifier(), "com.example.farm");
  EXPECT_EQ(device.version(), "1.2.3");
  EXPECT_EQ(device.platform(), ft::RuntimePlatform::Android);
  EXPECT_EQ(device.internetReachability(), ft::NetworkReachability::ViaCarrierDataNetwork);
  EXPECT_EQ(device.systemMemorySize(), 512);
}

}  // namespace
