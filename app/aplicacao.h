#pragma once

#include <QApplication>
#include <QTranslator>
#include <exception>
#include <functional>

// The application object: the last net under every event, so that an exception thrown by an
// event handler of Qt's own (paint, resize, drop...) reaches the window's handler instead of
// unwinding through the event loop. Qt's own texts (the boxes' buttons, the file dialogs, the
// fields' menus) speak Brazilian Portuguese, as the program does.
class TAplicacao : public QApplication {
 public:
  TAplicacao(int& argc, char** argv);

  void setManipuladorExcecoes(std::function<void(std::exception_ptr)> manipulador) {
    FManipulador = std::move(manipulador);
  }

  bool notify(QObject* receptor, QEvent* evento) override;

 private:
  std::function<void(std::exception_ptr)> FManipulador;
  QTranslator FTraducaoQt;
};
