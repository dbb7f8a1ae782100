// The five-star rating panel: low ratings open a support mail, high ratings the store page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace game {

class RateUsPanelNew : public ft::Component {
 public:
  std::string email;    // the support address (empty: the pack's "supportMail" setting)
  std::string subject;  // the prefilled mail
  std::string body;
  std::vector<ft::Ref<ft::GameObject>> hollowStars;
  std::vector<ft::Ref<ft::GameObject>> fillStars;  // one per star, in order
  ft::Ref<ft::GameObject> yesBTN;
  ft::Ref<ft::GameObject> noBTN;
  int totalStars = 0;  // the chosen rating, 1 to 5

  void awake() override;
  // A star button: `num` 0 to 4 fills stars 0 to num; any other value leaves all empty.
  void Check_Star_Count(int num);
  void SendEmail_Or_Open_PlayStore();
  void SendEmail();
  void Enable_Star_Fill_Image(int num);
  void Disble_FillStars();

  // Percent-encodes text for a link; a space comes out as %20.
  static std::string MyEscapeURL(std::string_view url);
};

}  // namespace game
