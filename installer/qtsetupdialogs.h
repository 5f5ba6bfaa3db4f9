#pragma once

#include "setupdialogs.h"

class QWidget;

namespace kelvora::setup {

// The installer's messages as Qt message boxes over its window.
class QtSetupDialogs : public SetupDialogs {
 public:
  explicit QtSetupDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }
  Answer message(const QString& text, Buttons buttons, Icon icon) override;

 private:
  QWidget* parent_;
};

}  // namespace kelvora::setup
