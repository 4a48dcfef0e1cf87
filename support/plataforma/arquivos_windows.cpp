#ifdef _WIN32

#include "support/plataforma/arquivos.h"

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <limits>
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
// machine, Users or Everyone) are not inherited. It points into memory of its own, so it is kept
// as one object.
class TSoDoDono {
 public:
  TSoDoDono() : FSid(usuarioAtual()) {
    const DWORD tamanho =
        sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(FSid.data());
    // DWORD-aligned, as an ACL must be.
    FAcl.resize((tamanho + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* acl = reinterpret_cast<PACL>(FAcl.data());
    if (!InitializeAcl(acl, tamanho, ACL_REVISION)) falhar("InitializeAcl");
    if (!AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, FSid.data()))
      falhar("AddAccessAllowedAce");
    if (!InitializeSecurityDescriptor(&FDescritor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&FDescritor, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&FDescritor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
      falhar("SetSecurityDescriptorDacl");
  }
  TSoDoDono(const TSoDoDono&) = delete;
  TSoDoDono& operator=(const TSoDoDono&) = delete;

  PSECURITY_DESCRIPTOR descritor() { return &FDescritor; }

 private:
  std::vector<BYTE> FSid;
  std::vector<DWORD> FAcl;
  SECURITY_DESCRIPTOR FDescritor{};
};

// Set as given, without the automatic inheritance of SetNamedSecurityInfo: there is nothing to
// inherit.
void aplicar(const std::wstring& caminho) {
  TSoDoDono seguranca;
  if (!SetFileSecurityW(caminho.c_str(),
                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                        seguranca.descritor()))
    falhar("SetFileSecurity " + utf8(caminho));
}

// Opened without sharing: nobody else opens it while it is written.
HANDLE criarAlca(const std::string& caminho) {
  TSoDoDono seguranca;
  SECURITY_ATTRIBUTES atributos{sizeof atributos, seguranca.descritor(), FALSE};
  const HANDLE alca = CreateFileW(largo(caminho).c_str(), GENERIC_WRITE, 0, &atributos, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (alca == INVALID_HANDLE_VALUE) falhar("CreateFile " + caminho);
  return alca;
}

// Written whole and forced to disk; closed on every path out.
void gravarTemporario(HANDLE alca, const std::string& temporario, std::string_view dados) {
  const TAlca guarda(alca);
  while (!dados.empty()) {
    const auto bloco =
        static_cast<DWORD>(std::min<size_t>(dados.size(), std::numeric_limits<DWORD>::max()));
    DWORD gravados = 0;
    if (!WriteFile(alca, dados.data(), bloco, &gravados, nullptr) || gravados == 0)
      falhar("WriteFile " + temporario);
    dados.remove_prefix(gravados);
  }
  if (!FlushFileBuffers(alca)) falhar("FlushFileBuffers " + temporario);
}

// A plain file of the current user's with one name. A link or junction was opened as itself
// (FILE_FLAG_OPEN_REPARSE_POINT) and is refused here.
bool parteRetomavel(HANDLE alca) {
  BY_HANDLE_FILE_INFORMATION informacao{};
  if (!GetFileInformationByHandle(alca, &informacao) ||
      (informacao.dwFileAttributes &
       (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ||
      informacao.nNumberOfLinks != 1)
    return false;
  PSID dono = nullptr;
  PSECURITY_DESCRIPTOR descritor = nullptr;
  if (GetSecurityInfo(alca, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &dono, nullptr, nullptr,
                      nullptr, &descritor) != ERROR_SUCCESS)
    return false;
  std::vector<BYTE> usuario = usuarioAtual();
  const bool doUsuario = EqualSid(dono, usuario.data()) != FALSE;
  LocalFree(descritor);
  return doUsuario;
}

}  // namespace

namespace plataforma {

void restringirAoDono(const std::string& caminho) {
  aplicar(largo(caminho));
}

int criarSoDoDono(const std::string& caminho) {
  const HANDLE alca = criarAlca(caminho);
  const int descritor = _open_osfhandle(reinterpret_cast<intptr_t>(alca), _O_WRONLY | _O_BINARY);
  if (descritor == -1) {
    CloseHandle(alca);
    falhar("_open_osfhandle", ERROR_INVALID_HANDLE);
  }
  return descritor;
}

// MoveFileEx keeps the temporary's own access list on the file it replaces.
void gravarSoDoDono(const std::string& caminho, std::string_view dados) {
  const std::string temporario = nomeTemporarioAoLado(caminho);
  const HANDLE alca = criarAlca(temporario);
  try {
    gravarTemporario(alca, temporario, dados);
    if (!MoveFileExW(largo(temporario).c_str(), largo(caminho).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      falhar("MoveFileEx " + caminho);
  } catch (...) {
    DeleteFileW(largo(temporario).c_str());
    throw;
  }
}

int abrirParteRetomavel(const std::string& caminho) {
  const HANDLE alca =
      CreateFileW(largo(caminho).c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (alca == INVALID_HANDLE_VALUE) return -1;
  const int descritor = parteRetomavel(alca)
                            ? _open_osfhandle(reinterpret_cast<intptr_t>(alca), _O_RDWR | _O_BINARY)
                            : -1;
  if (descritor == -1) CloseHandle(alca);
  return descritor;
}

}  // namespace plataforma

#endif
