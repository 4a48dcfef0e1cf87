// The failure table: what each failure ends as, in the window, on the command line and for the
// nightly run's retries.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "cloud/erro_nuvem.h"
#include "controller/falhas.h"
#include "controller/transferir.h"
#include "net/erro_rede.h"
#include "storage/armazenamento_remoto.h"
#include "support/cancelamento.h"

namespace {

// Each row gives a way to throw a failure, the box it should produce (type and title), the exit
// code that motivo converts to, and whether the nightly run retries.
struct TCaso {
  const char* caso;
  std::function<void()> lancar;
  std::optional<TCaixaFalha> caixa;  // none: the status log only
  int codigo;
  bool tentarDeNovo;
};

// Captures whatever lancar throws, of any type, as an exception_ptr; returns null when nothing is
// thrown.
std::exception_ptr falhaDe(const std::function<void()>& lancar) {
  try {
    lancar();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

const QString Texto = QStringLiteral("motivo");

// These two boxes are shared by most rows: a generic "Erro" title, or the program's own title.
const TCaixaFalha Erro{TTipoMensagem::Erro, QStringLiteral("Erro")};
const TCaixaFalha DoPrograma{TTipoMensagem::Erro, TituloAplicacao()};

// The same exception type can end in different ways depending on its TTipoFalha. EArmazenamento
// gives 2 for a missing file, 4 for a refusal or network trouble, and 7 for a local write. Retries
// are expected only for the two rows built with the passing flag and the two with
// TTipoFalha::Rede. A non-standard throw such as 42 ends with the same code 1 as
// std::runtime_error.
const TCaso Casos[] = {
    {"cancelado", [] { throw ECancelado(); }, std::nullopt, 6, false},
    {"aviso", [] { throw EUserWarning(Texto); },
     TCaixaFalha{TTipoMensagem::Aviso, QStringLiteral("Atenção")}, 2, false},
    {"falha do usuário", [] { throw EFalhaUsuario(TMotivoFalha::SemSistema, Texto); }, DoPrograma,
     3, false},
    {"falha do usuário passageira", [] { throw EFalhaUsuario(TMotivoFalha::Rede, Texto, true); },
     DoPrograma, 4, true},
    {"falta entrada", [] { throw EFaltaEntrada(Texto); }, Erro, 2, false},
    {"falha local", [] { throw EFalhaLocal(Texto); }, Erro, 7, false},
    {"erro do usuário", [] { throw EUserException(Texto); }, Erro, 4, false},
    {"nuvem sem o arquivo", [] { throw ENuvem(Texto, TTipoFalha::NaoEncontrado); }, Erro, 2, false},
    {"nuvem fora do ar", [] { throw ENuvem(Texto, TTipoFalha::Rede); }, Erro, 4, true},
    {"armazenamento sem o arquivo", [] { throw EArmazenamento(Texto, TTipoFalha::NaoEncontrado); },
     std::nullopt, 2, false},
    {"armazenamento recusou", [] { throw EArmazenamento(Texto); }, std::nullopt, 4, false},
    {"rede do armazenamento", [] { throw EArmazenamento(Texto, TTipoFalha::Rede); }, std::nullopt,
     4, true},
    {"gravação local", [] { throw EArmazenamento(Texto, TTipoFalha::Local); }, std::nullopt, 7,
     false},
    {"conferência", [] { throw EConferencia(Texto); }, std::nullopt, 5, false},
    {"rede passageira", [] { throw ERede(Texto, true); }, std::nullopt, 4, true},
    {"rede", [] { throw ERede(Texto); }, std::nullopt, 4, false},
    {"biblioteca", [] { throw TZEVException(Texto); }, std::nullopt, 4, false},
    {"do sistema", [] { throw std::runtime_error("motivo"); }, std::nullopt, 1, false},
    {"outra coisa", [] { throw 42; }, std::nullopt, 1, false},
};

TEST(DesfechoFalha, CodigoCaixaETentativaDeCadaFalha) {
  for (const TCaso& caso : Casos) {
    SCOPED_TRACE(caso.caso);
    const TDesfechoFalha desfecho = DesfechoDe(falhaDe(caso.lancar));
    EXPECT_EQ(static_cast<int>(desfecho.motivo), caso.codigo);
    // A mismatch in whether a box exists ends the test, because the field comparisons below would
    // otherwise read an empty optional.
    ASSERT_EQ(desfecho.caixa.has_value(), caso.caixa.has_value());
    if (desfecho.caixa) {
      EXPECT_EQ(desfecho.caixa->tipo, caso.caixa->tipo);
      EXPECT_EQ(desfecho.caixa->titulo, caso.caixa->titulo);
    }
    EXPECT_EQ(desfecho.tentarDeNovo, caso.tentarDeNovo);
  }
}

// A transfer's failure reaches the user in a box, in its own words, with the same code and retry.
// A cancel, and what is no exception of the program's, pass as they are.
TEST(DesfechoFalha, TransferenciaPoeEmCaixaSemMudarCodigoNemTentativa) {
  for (const TCaso& caso : Casos) {
    if (caso.codigo == static_cast<int>(TMotivoFalha::Cancelado) ||
        caso.codigo == static_cast<int>(TMotivoFalha::Inesperado))
      continue;
    SCOPED_TRACE(caso.caso);
    // The failure is thrown inside Transferir, and DesfechoDe receives what Transferir lets out.
    const TDesfechoFalha desfecho = DesfechoDe(falhaDe([&] { Transferir(caso.lancar); }));
    EXPECT_EQ(static_cast<int>(desfecho.motivo), caso.codigo);
    ASSERT_TRUE(desfecho.caixa.has_value());
    // Rows that had no box of their own expect the program's title, which is why value_or falls
    // back to DoPrograma.
    EXPECT_EQ(desfecho.caixa->titulo, caso.caixa.value_or(DoPrograma).titulo);
    EXPECT_EQ(desfecho.tentarDeNovo, caso.tentarDeNovo);
    // The text stays the thrower's own "motivo", not one that Transferir writes.
    EXPECT_EQ(desfecho.texto, Texto);
  }
}

}  // namespace
