#pragma once

#include <QPushButton>

// A push button whose caption wraps onto several lines, as the top bar's narrow buttons need.
// text() keeps the caption as given, for code and screen readers alike.
class TBotaoQuebraTexto : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* evento) override;
};
