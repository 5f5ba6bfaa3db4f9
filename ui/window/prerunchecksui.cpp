#include "prerunchecksui.h"

#include "dialogs.h"
#include "prerunchecks.h"
#include "teachingunits.h"

namespace kelvora {

bool runPreRunChecks(const SchoolModel& m, const std::vector<TeacherRow>& teacherRows, Dialogs& dialogs) {
  const std::vector<PreRunMessage> messages = preRunMessages(m, teacherRows, teachingUnitCount(m));
  return walkPreRunMessages(messages, [&dialogs](const PreRunMessage& message) {
    if (!message.question) {
      dialogs.message(message.text, MessageButtons::Ok);
      return PreRunAnswer::Yes;
    }
    switch (dialogs.message(message.text, MessageButtons::YesNoCancel, MessageIcon::Critical)) {
      case MessageAnswer::No: return PreRunAnswer::No;
      case MessageAnswer::Cancel: return PreRunAnswer::Cancel;
      default: return PreRunAnswer::Yes;
    }
  });
}

}  // namespace kelvora
