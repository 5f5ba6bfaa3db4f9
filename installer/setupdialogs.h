#pragma once

#include <QString>

namespace kelvora::setup {

// Ok: 确定. YesNo: 是 / 否. ReplaceKeepCancel: 替换 / 保留原文件 / 取消, for
// files of the user's that an install would replace.
enum class Buttons { Ok, YesNo, ReplaceKeepCancel };
enum class Icon { None, Critical, Question };
enum class Answer { Ok, Yes, No, Replace, Keep, Cancel };

// The installer's modal messages, all titled "提示". The window shows them
// with message boxes; tests answer them from a script. A message closed
// without a choice (Esc, the close box, setup being ended) answers No, or
// Cancel for ReplaceKeepCancel.
class SetupDialogs {
 public:
  virtual ~SetupDialogs() = default;
  virtual Answer message(const QString& text, Buttons buttons = Buttons::Ok,
                         Icon icon = Icon::None) = 0;
};

}  // namespace kelvora::setup
