#pragma once

#include <QString>

namespace kelvora::setup {

enum class Buttons { Ok, YesNo };
enum class Icon { None, Critical, Question };
enum class Answer { Ok, Yes, No };

// The installer's modal messages, all titled "提示". The window shows them
// with message boxes; tests answer them from a script.
class SetupDialogs {
 public:
  virtual ~SetupDialogs() = default;
  virtual Answer message(const QString& text, Buttons buttons = Buttons::Ok,
                         Icon icon = Icon::None) = 0;
};

}  // namespace kelvora::setup
