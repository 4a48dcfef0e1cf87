#pragma once

#include <QApplication>
#include <QTranslator>
#include <exception>
#include <functional>

// The application object: the last net under every event, so that an exception thrown by an
// event handler of Qt's own (paint, resize, drop...) reaches the window's handler instead of
// unwinding through the event loop.
class TAplicacao : public QApplication {
 public:
  using QApplication::QApplication;

  // Qt's own texts (the boxes' buttons, the file dialogs, the fields' menus) in Brazilian
  // Portuguese, as the program speaks: from translations/ in the program's folder where it brings
  // its own (Windows), otherwise from the system's Qt. Without either Qt speaks English.
  void traduzirQt(const QString& pastaPrograma);

  void setManipuladorExcecoes(std::function<void(std::exception_ptr)> manipulador) {
    FManipulador = std::move(manipulador);
  }

  bool notify(QObject* receptor, QEvent* evento) override;

 private:
  std::function<void(std::exception_ptr)> FManipulador;
  QTranslator FTraducaoQt;
};
