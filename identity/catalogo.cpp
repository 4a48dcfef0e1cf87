/*
 * Maps the catalogue enums to their display codes by ordinal, and turns a raw ordinal read from a
 * database into an entity kind, falling back to Outros.
 */
#include "identity/catalogo.h"

#include <array>

namespace {

// Indexed by the TZEVTamaskelSistema ordinal, so entry order must follow the enum; the array
// length is fixed by QuantidadeSistemas, so a surplus entry fails to compile.
constexpr std::array<const char16_t*, QuantidadeSistemas> Sistemas{
    u"Outros",
    u"QMRT",
    u"ZEV",
    u"KOL",
    u"VUD",
    u"PEX",
    u"TAV",
    u"GRU",
    u"HOB",
    u"JUN",
    u"LORB",
    u"NEK",
    u"WIB",
    u"YAL",
    u"DUR",
    u"MOK",
    u"Conversao e Implatação",
    u"KolWeb e TRIWeb",
    u"QEN",
    u"TMKRUV",
    u"ZIZODODAZA",
    u"PUJ",
    u"COZ",
    u"DUZUV",
    u"DUZUV-Agendamento",
    u"DUZUV-Email",
    u"KOL-Arquivos",
    u"BIX",
    u"ZIZODODAZA-QMRT",
    u"PEXWEB",
    u"DUZUV-Integrador",
    u"DUZUV-Whatsapp",
    u"VUDWEB",
};

constexpr std::array<const char16_t*, QuantidadeTiposEntidade> Tipos{
    u"OUTROS",       u"PM",       u"CM",         u"RPPS",       u"SAAE",       u"SAUDE",
    u"EDUCACAO",     u"FUNDACAO", u"HOSPITAL",   u"ESCRITORIO", u"CONSELHO",   u"FARMACIA",
    u"CCOMUNITARIO", u"EMPUB",    u"SANEAMENTO", u"PRIVADO",    u"ESTADUAL",   u"FUNDO",
    u"AUTARQUIA",    u"SECMISTA", u"CONSORCIO",  u"PEX",        u"SECRETARIA",
};

}  // namespace

QString SiglasSistema(TZEVTamaskelSistema sistema) {
  // at() checks the index, so an ordinal past the table throws std::out_of_range instead of
  // reading beyond it.
  return QString::fromUtf16(Sistemas.at(sistema));
}

QString SiglasTipoEntidade(TTipoEntidade tipo) {
  return QString::fromUtf16(Tipos.at(tipo));
}

TTipoEntidade tipoEntidadeDe(int ordinal) {
  return ordinal >= 0 && ordinal < QuantidadeTiposEntidade ? static_cast<TTipoEntidade>(ordinal)
                                                           : Outros;
}
