/*
 * Turns any caught exception into one outcome: the exit code, whether the window shows a box and
 * with which caption, whether a retry may help, and the failure's text. Each exception class has a
 * fixed row; porTipo marks a retry only for the Rede kind, while EFalhaUsuario brings its own
 * flag.
 */
#include "controller/falhas.h"

#include "cloud/erro_nuvem.h"
#include "net/erro_rede.h"
#include "storage/armazenamento_remoto.h"

namespace {

// Recusa and Rede both give exit code 4; only the retry flag set in porTipo tells them apart.
TMotivoFalha motivoDe(TTipoFalha tipo) {
  switch (tipo) {
    case TTipoFalha::NaoEncontrado:
      return TMotivoFalha::EntradaInvalida;
    case TTipoFalha::Recusa:
    case TTipoFalha::Rede:
      return TMotivoFalha::Rede;
    case TTipoFalha::Conferencia:
      return TMotivoFalha::Conferencia;
    case TTipoFalha::Cancelado:
      return TMotivoFalha::Cancelado;
    case TTipoFalha::Local:
      return TMotivoFalha::Local;
  }
  // Reached only for a value outside the listed kinds.
  return TMotivoFalha::Inesperado;
}

TDesfechoFalha porTipo(TTipoFalha tipo, std::optional<TCaixaFalha> caixa, const Exception& e) {
  return {motivoDe(tipo), std::move(caixa), tipo == TTipoFalha::Rede, e.mensagem()};
}

TCaixaFalha caixaErro() {
  return {TTipoMensagem::Erro, QStringLiteral("Erro")};
}

}  // namespace

// The first class that matches decides: derived classes come before their bases.
TDesfechoFalha DesfechoDe(const std::exception_ptr& erro) {
  try {
    // Rethrowing lets the catch clauses below do the type matching.
    std::rethrow_exception(erro);
  } catch (const ECancelado& e) {
    return porTipo(TTipoFalha::Cancelado, std::nullopt, e);
  } catch (const EUserWarning& e) {
    return {TMotivoFalha::EntradaInvalida,
            TCaixaFalha{TTipoMensagem::Aviso, QStringLiteral("Atenção")}, false, e.mensagem()};
  } catch (const EFalhaUsuario& e) {
    return {e.motivo(), TCaixaFalha{TTipoMensagem::Erro, TituloAplicacao()}, e.passageira(),
            e.mensagem()};
  } catch (const EFaltaEntrada& e) {
    return porTipo(TTipoFalha::NaoEncontrado, caixaErro(), e);
  } catch (const EFalhaLocal& e) {
    return porTipo(TTipoFalha::Local, caixaErro(), e);
  } catch (const EUserException& e) {
    return porTipo(TTipoFalha::Recusa, caixaErro(), e);
  } catch (const ENuvem& e) {
    // A cloud failure gets a box and a storage one does not; both carry their own kind.
    return porTipo(e.tipo(), caixaErro(), e);
  } catch (const EArmazenamento& e) {
    return porTipo(e.tipo(), std::nullopt, e);
  } catch (const ERede& e) {
    // A transient network error becomes Rede with a retry; any other becomes a refusal without
    // one.
    return porTipo(e.passageira() ? TTipoFalha::Rede : TTipoFalha::Recusa, std::nullopt, e);
  } catch (const Exception& e) {
    return porTipo(TTipoFalha::Recusa, std::nullopt, e);
  } catch (const std::exception& e) {
    // The text of what() is read in the local 8-bit encoding.
    return {TMotivoFalha::Inesperado, std::nullopt, false, QString::fromLocal8Bit(e.what())};
  } catch (...) {
    return {TMotivoFalha::Inesperado, std::nullopt, false, std::nullopt};
  }
}
