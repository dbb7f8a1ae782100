/*
 * Runs a star rating prompt whose answer leads to a mail or to the store page. awake hides both
 * buttons and empties the stars; Check_Star_Count then repaints the stars, and for a valid star
 * the rating is recorded and the buttons appear. SendEmail_Or_Open_PlayStore decides from the
 * recorded totalStars.
 */
#include "game/frontend/RateUsPanelNew.h"

#include "game/core/statics_.h"
#include "platform/device.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

namespace {
void show(const ft::Ref<ft::GameObject>& o, bool on) {
  if (auto* p = o.get()) p->setActive(on);
}
}  // namespace

void RateUsPanelNew::awake() {
  show(yesBTN, false);
  show(noBTN, false);
  Disble_FillStars();
}

void RateUsPanelNew::Check_Star_Count(int num) {
  // Clearing first lets a lower rating replace a higher one: going from five stars to two would
  // otherwise leave stars 2 to 4 filled.
  Disble_FillStars();
  if (num >= 0 && num <= 4) Enable_Star_Fill_Image(num);
}

void RateUsPanelNew::Enable_Star_Fill_Image(int num) {
  // The index is 0-based, so the fourth star passes 3 and records a rating of 4, the lowest that
  // opens the store page.
  totalStars = num + 1;
  show(yesBTN, true);
  show(noBTN, true);
  for (int i = 0; i <= num && i < int(fillStars.size()); ++i) show(fillStars[std::size_t(i)], true);
}

void RateUsPanelNew::Disble_FillStars() {
  for (auto& s : fillStars) show(s, false);
}

void RateUsPanelNew::SendEmail_Or_Open_PlayStore() {
  if (totalStars <= 3) {
    SendEmail();
    return;
  }
  statics_::openStorePage();
}

void RateUsPanelNew::SendEmail() {
  // A panel without its own address writes to the pack's support address.
  const std::string to = email.empty() ? world().settings().value("supportMail") : email;
  // Subject and body are escaped so that an & or a space inside them can't break up the link; the
  // address is inserted as it stands.
  world().device().openURL("mailto:" + to + "?subject=" + MyEscapeURL(subject) +
                           "&body=" + MyEscapeURL(body));
}

std::string RateUsPanelNew::MyEscapeURL(std::string_view url) {
  static const char* hex = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(url.size() * 3);
  // Reading bytes as unsigned keeps both hex digit indexes within 0 to 15: byte 0xC3 becomes %C3.
  for (unsigned char c : url) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      encoded += char(c);
    } else if (c == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += hex[c >> 4];
      encoded += hex[c & 15];
    }
  }
  // Mail programs read '+' literally: a space must be %20.
  std::string out;
  out.reserve(encoded.size());
  // A plus sign in the original text is already %2B by now, so each + found here stands for a
  // space.
  for (char c : encoded) {
    if (c == '+')
      out += "%20";
    else
      out += c;
  }
  return out;
}

FT_COMPONENT(RateUsPanelNew) {
  t.field("email", &RateUsPanelNew::email);
  t.field("subject", &RateUsPanelNew::subject);
  t.field("body", &RateUsPanelNew::body);
  t.field("hollowStars", &RateUsPanelNew::hollowStars);
  t.field("fillStars", &RateUsPanelNew::fillStars);
  t.field("yesBTN", &RateUsPanelNew::yesBTN);
  t.field("noBTN", &RateUsPanelNew::noBTN);
  t.runtimeField("totalStars", &RateUsPanelNew::totalStars);
  t.method("Check_Star_Count", &RateUsPanelNew::Check_Star_Count);
  t.method("SendEmail_Or_Open_PlayStore", &RateUsPanelNew::SendEmail_Or_Open_PlayStore);
  t.method("SendEmail", &RateUsPanelNew::SendEmail);
  t.method("Enable_Star_Fill_Image", &RateUsPanelNew::Enable_Star_Fill_Image);
  t.method("Disble_FillStars", &RateUsPanelNew::Disble_FillStars);
}

}  // namespace game
