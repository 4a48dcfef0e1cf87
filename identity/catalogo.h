#pragma once

#include <QString>
#include <cstdint>

// The maker's administration systems; the ordinals are stable (tables, queries and discovery
// order depend on them).
enum TZEVTamaskelSistema : std::uint8_t {
  kvxOutros,
  kvxQMRT,
  kvxZEV,
  kvxKOL,
  kvxSaude,
  kvxAssistenciaSocial,
  kvxSecretaria,
  kvxDigitalizacao,
  kvxColetorDados,
  kvxCaixa,
  kvxControleInterno,
  kvxPregao,
  kvxBiblioteca,
  kvxOuvidoria,
  kvxEnsino,
  kvxMOK,
  kvxConversaoImplantacao,
  kvxKOLWeb_TRIWeb,
  kvxQEN,
  kvxRUV,
  kvxFileServer,
  kvxTerceiroSetor,
  kvxGestaoMunicipal,
  kvxRoviz,
  kvxRovizAgendamento,
  kvxRovizEmail,
  kvxKOLArquivos,
  kvxBIX,
  kvxFileServerQMRT,
  kvxPEXWeb,
  kvxIntegrador,
  kvxRovizWhatsapp,
  kvxVUDWeb,
};

// Kinds of public body; the identity queries return these ordinals.
enum TTipoEntidade : std::uint8_t {
  Outros,
  Prefeitura,
  Camara,
  Previdencia,
  SAAE,
  Saude,
  Educacao,
  Fundacao,
  Hospital,
  Escritorio,
  ConselhoRegional,
  FarmaciaPopular,
  CentroComunitario,
  EmpresaPublica,
  SaneamentoAmbiental,
  EmpresaPrivada,
  EntidadeEstadual,
  FundoEspecial,
  Autarquia,
  SociedadeEconomiaMista,
  Consorcio,
  AssistenciaSocial,
  SecretariaMunicipal,
};

enum TZEVBancoDadosEnum : std::uint8_t { kvxFB, kvxMSSQL, kvxOracle, kvxSybase, kvxSQLite };

inline constexpr int QuantidadeSistemas = kvxVUDWeb + 1;
inline constexpr int QuantidadeTiposEntidade = SecretariaMunicipal + 1;

// The product code of a system, as status lines and client folders show it.
QString SiglasSistema(TZEVTamaskelSistema sistema);

// The folder abbreviation of an entity kind.
QString SiglasTipoEntidade(TTipoEntidade tipo);

// An ordinal read from a client database; values outside the catalogue count as Outros.
TTipoEntidade tipoEntidadeDe(int ordinal);
