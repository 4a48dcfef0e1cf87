#ifdef _WIN32

#include "support/plataforma/arquivos.h"

#include <io.h>
#include <windows.h>

#include <vector>

#include "support/plataforma/texto_windows.h"

using namespace plataforma_windows;

namespace {

// The SID of the user this process runs as.
std::vector<BYTE> usuarioAtual() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) falhar("OpenProcessToken");
  const TAlca alca(token);
  DWORD tamanho = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &tamanho);
  std::vector<BYTE> dados(tamanho);
  if (!GetTokenInformation(token, TokenUser, dados.data(), tamanho, &tamanho))
    falhar("GetTokenInformation");
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(dados.data())->User.Sid;
  std::vector<BYTE> copia(GetLengthSid(sid));
  if (!CopySid(static_cast<DWORD>(copia.size()), copia.data(), sid)) falhar("CopySid");
  return copia;
}

// One entry: every right for the current user. Protected, so the folder's entries (on a shared
// machine, Users or Everyone) are not inherited. Set as given, without the automatic inheritance
// of SetNamedSecurityInfo: there is nothing to inherit.
void aplicar(const std::wstring& caminho) {
  std::vector<BYTE> sid = usuarioAtual();
  const DWORD tamanho =
      sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid.data());
  // DWORD-aligned, as an ACL must be.
  std::vector<DWORD> memoria((tamanho + sizeof(DWORD) - 1) / sizeof(DWORD));
  auto* acl = reinterpret_cast<PACL>(memoria.data());
  if (!InitializeAcl(acl, tamanho, ACL_REVISION)) falhar("InitializeAcl");
  if (!AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid.data()))
    falhar("AddAccessAllowedAce");
  SECURITY_DESCRIPTOR descritor;
  if (!InitializeSecurityDescriptor(&descritor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descritor, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&descritor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    falhar("SetSecurityDescriptorDacl");
  if (!SetFileSecurityW(caminho.c_str(),
                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                        &descritor))
    falhar("SetFileSecurity " + utf8(caminho));
}

}  // namespace

namespace plataforma {

void restringirAoDono(const std::string& caminho) {
  aplicar(largo(caminho));
}

// The access list is set through the file's name: a change of access list does not conflict with
// the descriptor's open without sharing, and the descriptor may lack the right to change it.
void restringirAoDono(int descritor) {
  const auto alca = reinterpret_cast<HANDLE>(_get_osfhandle(descritor));
  if (alca == INVALID_HANDLE_VALUE) falhar("_get_osfhandle", ERROR_INVALID_HANDLE);
  const DWORD opcoes = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  DWORD tamanho = GetFinalPathNameByHandleW(alca, nullptr, 0, opcoes);
  if (tamanho == 0) falhar("GetFinalPathNameByHandle");
  std::wstring caminho(tamanho, L'\0');
  tamanho = GetFinalPathNameByHandleW(alca, caminho.data(), tamanho, opcoes);
  if (tamanho == 0 || tamanho >= caminho.size()) falhar("GetFinalPathNameByHandle");
  caminho.resize(tamanho);
  aplicar(caminho);
}

}  // namespace plataforma

#endif
