#pragma once

#include <QApplication>
#include <exception>
#include <functional>

// The application object: the last net under every event, so that an exception thrown by an
// event handler of Qt's own (paint, resize, drop...) reaches the window's handler instead of
// unwinding through the event loop.
class TAplicacao : public QApplication {
 public:
  using QApplication::QApplication;

  void setManipuladorExcecoes(std::function<void(std::exception_ptr)> manipulador) {
    FManipulador = std::move(manipulador);
  }

  bool notify(QObject* receptor, QEvent* evento) override;

 private:
  std::function<void(std::exception_ptr)> FManipulador;
};
