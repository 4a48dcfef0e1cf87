/*
 * Paints the button in two passes: first the style's bevel with no caption, then the caption,
 * wrapped and centred inside a 3-pixel margin.
 */
#include "app/botao_quebra_texto.h"

#include <QStyleOptionButton>
#include <QStylePainter>

void TBotaoQuebraTexto::paintEvent(QPaintEvent* /*evento*/) {
  QStylePainter pintor(this);
  QStyleOptionButton opcao;
  initStyleOption(&opcao);
  // Only the option's copy is cleared, so the style draws no single-line caption under the wrapped
  // one, and text() is left intact.
  opcao.text.clear();
  pintor.drawControl(QStyle::CE_PushButton, opcao);
  constexpr int margem = 3;
  style()->drawItemText(&pintor, rect().adjusted(margem, margem, -margem, -margem),
                        Qt::AlignCenter | Qt::TextWordWrap, palette(), isEnabled(), text(),
                        QPalette::ButtonText);
}
