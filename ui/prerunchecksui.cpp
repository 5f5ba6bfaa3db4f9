/*
 * Shows the pre-run messages through the window's dialogs and turns the replies into the answers
 * walkPreRunMessages needs to decide whether the run may start.
 */
#include "prerunchecksui.h"

#include "dialogs.h"
#include "form1.h"
#include "prerunchecks.h"
#include "teacherpage.h"
#include "teachingunits.h"

namespace kelvora {

bool runPreRunChecks(Form1& form) {
  const SchoolModel& m = form.model();
  const std::vector<PreRunMessage> messages =
      preRunMessages(m, form.Picture5->teacherRows(), teachingUnitCount(m));
  const bool mayStart = walkPreRunMessages(messages, [&form](const PreRunMessage& message) {
    if (!message.question) {
      form.dialogs().message(message.text, MessageButtons::Ok);
      return PreRunAnswer::Yes;
    }
    switch (form.dialogs().message(message.text, MessageButtons::YesNoCancel, MessageIcon::Critical)) {
      case MessageAnswer::No: return PreRunAnswer::No;
      case MessageAnswer::Cancel: return PreRunAnswer::Cancel;
      // Replies other than No and Cancel count as Yes, the same answer a plain notice gives.
      default: return PreRunAnswer::Yes;
    }
  });
  // A refused run leaves the user on the page whose rows were checked.
  if (!mayStart) form.pageButtonClick(2);
  return mayStart;
}

}  // namespace kelvora
