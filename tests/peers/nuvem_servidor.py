"""HTTPS stand-ins of the cloud drives, on loopback for the tests and the demo (started by nuvem.sh).

    nuvem_servidor.py PASTA

PASTA holds tls/ (servidor.crt and servidor.key). The one application registered with each service
has the key NUVEM_CHAVE and the secret NUVEM_SEGREDO (environment). Each service listens on a port
of its own; once all listen, PASTA/portas holds NUVEM_PORTA_DROPBOX=port and
NUVEM_PORTA_GOOGLE=port and NUVEM_PORTA_MICROSOFT=port.

Dropbox keeps its files under PASTA/dropbox, Drive its contents under PASTA/google (names and
folders in memory; several folders may share a name), OneDrive likewise under PASTA/onedrive. Consent is given at once: the authorization page
redirects the browser to the callback address with a code.

Tests steer the stand-ins through POST /_teste (JSON) on any service:
  {"falhas": [{"rota": "/2/..." or "PUT /upload/..." (ending in "/": every path below), "tipo": "429" | "500" | "403limite" | "json" | "enorme" | "sem_fim" | "cortar" | "parado" | "travar" | "hash_errado", "vezes": 1}]}
      the next requests to that path fail so: 429 or 500 with Retry-After 0, Drive's rate-limit
      403 (403limite), a 200 whose JSON is
      broken (json), a 200 whose JSON object is 5 MiB long (enorme), (sem_fim) a listing page
      that is empty and says there is another, in each service's form, (cortar) the request is carried out and the connection closed before any
      answer, (parado) an upload part is dropped and the answer says the session stands where
      it stood, or (travar) the request is neither read nor answered for a minute, as a link that
      stops, or (hash_errado) the file's metadata in the answer reports hashes of other bytes;
  {"consentimento": "negar" | "estado_errado" | "sem_codigo"}   the next authorization only;
  {"expirar": true}   every access token lapses;   {"revogar": true}   refresh tokens too;
  {"sem_sha256": true}   OneDrive reports quickXorHash only (as for Business) and Drive md5Checksum
      only (as for files stored before it computed SHA-256);
  {"desviar": true}   Drive's upload sessions and OneDrive's upload sessions and next pages are
      handed out at another listener of the same service (another port: another origin), which
      records whether each request to it carried an Authorization header.
Files carry the hashes each service reports: Dropbox's content_hash, Drive's sha256Checksum and
md5Checksum (only where the request's fields name them), OneDrive's file.hashes (quickXorHash,
sha256Hash in upper case).
Any service also serves the cloud manual of the maker's web server at MANUAL.
GET /_teste answers {"pedidos": {path: count}, "bytes_enviados": total of upload bodies,
"desviados": [{"rota": "METHOD path", "autorizacao": bool}] of the other listeners,
"segredos": [every authorization code, access and refresh token handed out and PKCE verifier
received]}.
"""

import base64
import hashlib
import json
import os
import secrets
import shutil
import ssl
import sys
import threading
import time
from urllib.parse import unquote
from datetime import datetime, timezone
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlencode, urlsplit

BLOCO = 1 << 20
# The maker's web server's cloud manual, served by every stand-in.
MANUAL = "/Web/ZEV/downloadfiles/Manuais/ManualCloud.pdf"
CONTEUDO_MANUAL = b"%PDF-1.4\n% Manual de Integracao com Cloud (teste)\n%%EOF\n"


def quickxor(arquivo):
    """Microsoft's QuickXorHash (base64): byte n XORed into a 160-bit ring at bit 11 n mod 160,
    the length XORed into the last 64 bits. Bytes 160 apart share their bits, so they are XORed
    together first, 160 at a time as one integer."""
    largura, dobrado, tamanho = 160, 0, 0
    while True:
        bloco = arquivo.read(largura * 8192)
        if not bloco:
            break
        tamanho += len(bloco)
        vista = memoryview(bloco)
        for inicio in range(0, len(bloco), largura):
            dobrado ^= int.from_bytes(vista[inicio:inicio + largura], "little")
        if len(bloco) % largura:
            break  # only the last block is short
    anel, mascara = 0, (1 << largura) - 1
    for posicao, byte in enumerate(dobrado.to_bytes(largura, "little")):
        bit = posicao * 11 % largura
        anel ^= ((byte << bit) | (byte >> (largura - bit))) & mascara
    resultado = bytearray(anel.to_bytes(20, "little"))
    for i, byte in enumerate(tamanho.to_bytes(8, "little")):
        resultado[12 + i] ^= byte
    return base64.b64encode(bytes(resultado)).decode()


def calcular_hashes(real):
    hashes = {}
    with open(real, "rb") as arquivo:
        sha256, md5, blocos = hashlib.sha256(), hashlib.md5(), hashlib.sha256()
        while True:
            bloco = arquivo.read(4 << 20)  # Dropbox's block
            if not bloco:
                break
            sha256.update(bloco)
            md5.update(bloco)
            blocos.update(hashlib.sha256(bloco).digest())
        arquivo.seek(0)
        hashes["quickXorHash"] = quickxor(arquivo)
    hashes.update(sha256=sha256.hexdigest(), md5=md5.hexdigest(), content_hash=blocos.hexdigest())
    return hashes


_hashes = {}
_trava_hashes = threading.Lock()


def hashes_de(real, errados=False):
    """The hashes of a stored file (a missing one is empty), kept while it stays as it is; with
    errados, hashes of other bytes in the same forms."""
    try:
        estado = os.stat(real)
        chave = (real, estado.st_ino, estado.st_size, estado.st_mtime_ns)
    except FileNotFoundError:
        chave = None
    with _trava_hashes:
        hashes = _hashes.get(chave)
    if hashes is None:
        hashes = calcular_hashes(real if chave else os.devnull)
        with _trava_hashes:
            _hashes[chave] = hashes
    if errados:
        hashes = {nome: (base64.b64encode(hashlib.sha1(valor.encode()).digest()).decode() if nome == "quickXorHash"
                         else hashlib.sha256(valor.encode()).hexdigest()[:len(valor)])
                  for nome, valor in hashes.items()}
    return hashes


class Contas:
    """The OAuth side shared by the services: codes, access and refresh tokens."""

    def __init__(self, chave, segredo):
        self.chave, self.segredo = chave, segredo
        self.trava = threading.Lock()
        self.codigos = {}  # code -> (challenge, redirect_uri)
        self.acessos = {}  # token -> expiry (epoch)
        self.renovacoes = set()
        self.consentimento = None
        self.falhas = []
        self.pedidos = {}
        self.bytes_enviados = 0
        self.desviar = False
        self.desviados = []
        self.sem_sha256 = False
        self.segredos = []  # every code, token and PKCE verifier handed out or received

    def autorizar(self, consulta):
        """The redirect address for the browser, or None for a bad request."""
        if consulta.get("client_id") != self.chave or "redirect_uri" not in consulta:
            return None
        destino = consulta["redirect_uri"]
        with self.trava:
            modo, self.consentimento = self.consentimento, None
        if modo == "negar":
            return destino + "?" + urlencode({"error": "access_denied", "state": consulta.get("state", "")})
        codigo = secrets.token_urlsafe(24) + "/+"  # characters that must survive the round trip
        with self.trava:
            self.codigos[codigo] = (consulta.get("code_challenge"), destino)
            self.segredos.append(codigo)
        estado = "outro" if modo == "estado_errado" else consulta.get("state", "")
        pares = {"state": estado} if modo == "sem_codigo" else {"code": codigo, "state": estado}
        return destino + "?" + urlencode(pares)

    def emitir(self, renovacao=None):
        acesso = secrets.token_urlsafe(24)
        with self.trava:
            self.acessos[acesso] = time.time() + 14400
            self.segredos.append(acesso)
            resposta = {"access_token": acesso, "token_type": "bearer", "expires_in": 14400}
            if renovacao is None:
                renovacao = secrets.token_urlsafe(24)
                self.renovacoes.add(renovacao)
                self.segredos.append(renovacao)
                resposta["refresh_token"] = renovacao
        return resposta

    def token(self, formulario, basica):
        """(status, body) of the token endpoint."""
        cliente = formulario.get("client_id"), formulario.get("client_secret")
        if basica:
            cliente = tuple(base64.b64decode(basica).decode().split(":", 1))
        if cliente != (self.chave, self.segredo):
            return 400, {"error": "invalid_client", "error_description": "Invalid client_id or client_secret"}
        tipo = formulario.get("grant_type")
        if tipo == "authorization_code":
            with self.trava:
                pedido = self.codigos.pop(formulario.get("code"), None)
            verificador = formulario.get("code_verifier", "")
            with self.trava:
                self.segredos.append(verificador)
            desafio = base64.urlsafe_b64encode(hashlib.sha256(verificador.encode()).digest()).rstrip(b"=").decode()
            if pedido is None or pedido != (desafio, formulario.get("redirect_uri")):
                return 400, {"error": "invalid_grant", "error_description": "code doesn't exist or has expired"}
            return 200, self.emitir()
        if tipo == "refresh_token":
            with self.trava:
                valido = formulario.get("refresh_token") in self.renovacoes
            if not valido:
                return 400, {"error": "invalid_grant", "error_description": "refresh token is invalid or revoked"}
            return 200, self.emitir(formulario["refresh_token"])
        return 400, {"error": "unsupported_grant_type"}

    def acesso(self, cabecalho):
        """None when the bearer token is good; else 'expired' or 'invalid'."""
        if not cabecalho or not cabecalho.startswith("Bearer "):
            return "invalid"
        with self.trava:
            expira = self.acessos.get(cabecalho[7:])
        if expira is None:
            return "invalid"
        return "expired" if expira <= time.time() else None

    def controlar(self, ordem):
        with self.trava:
            self.falhas += ordem.get("falhas", [])
            self.consentimento = ordem.get("consentimento", self.consentimento)
            if ordem.get("expirar"):
                self.acessos = dict.fromkeys(self.acessos, 0)
            if ordem.get("revogar"):
                self.renovacoes.clear()
            self.desviar = ordem.get("desviar", self.desviar)
            self.sem_sha256 = ordem.get("sem_sha256", self.sem_sha256)

    def falha(self, metodo, rota):
        with self.trava:
            self.pedidos[rota] = self.pedidos.get(rota, 0) + 1
            for falha in self.falhas:
                alvo, pedido = falha["rota"], metodo + " " + rota
                # a path ending in "/" stands for every path below it
                if alvo in (rota, pedido) or (alvo.endswith("/") and (rota.startswith(alvo) or pedido.startswith(alvo))):
                    falha["vezes"] = falha.get("vezes", 1) - 1
                    if falha["vezes"] <= 0:
                        self.falhas.remove(falha)
                    return falha["tipo"]
        return None


class Servico(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave in two writes: with Nagle's algorithm each answer would wait for the
    # client's delayed acknowledgement (some 40 ms).
    disable_nagle_algorithm = True
    contas = None
    # The service's other listener (see "desviar"), and whether this is it.
    porta_desvio = None
    desvio = False

    def anfitriao(self):
        """host:port for an address handed back: the other listener while "desviar" holds."""
        if self.contas.desviar and self.porta_desvio:
            return "localhost:%d" % self.porta_desvio
        return self.headers["Host"]

    def corpo(self):
        tamanho = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(tamanho) if tamanho else b""

    def corpo_para(self, arquivo):
        restante = int(self.headers.get("Content-Length") or 0)
        while restante:
            bloco = self.rfile.read(min(BLOCO, restante))
            if not bloco:
                raise ConnectionError("corpo incompleto")
            arquivo.write(bloco)
            restante -= len(bloco)
        with self.contas.trava:
            self.contas.bytes_enviados += int(self.headers.get("Content-Length") or 0)

    def responder(self, status, corpo=b"", tipo="application/json", cabecalhos=()):
        if isinstance(corpo, (dict, list)) or corpo is None:
            corpo = json.dumps(corpo).encode()
        elif isinstance(corpo, str):
            corpo = corpo.encode()
        self.send_response(status)
        self.send_header("Content-Type", tipo)
        self.send_header("Content-Length", str(len(corpo)))
        for nome, valor in cabecalhos:
            self.send_header(nome, valor)
        self.end_headers()
        self.wfile.write(corpo)

    def log_message(self, formato, *argumentos):
        pass

    def tratar(self, metodo):
        partes = urlsplit(self.path)
        consulta = dict(parse_qsl(partes.query, keep_blank_values=True))
        if partes.path == "/_teste":
            if metodo == "POST":
                self.contas.controlar(json.loads(self.corpo() or b"{}"))
                return self.responder(200, {})
            with self.contas.trava:
                estado = {"pedidos": self.contas.pedidos, "bytes_enviados": self.contas.bytes_enviados,
                          "desviados": self.contas.desviados, "segredos": self.contas.segredos}
                return self.responder(200, estado)
        if self.desvio:
            with self.contas.trava:
                self.contas.desviados.append({"rota": metodo + " " + partes.path,
                                              "autorizacao": "Authorization" in self.headers})
        falha = self.contas.falha(metodo, partes.path)
        if partes.path == MANUAL and falha is None:
            return self.responder(200, CONTEUDO_MANUAL, "application/pdf")
        if falha in ("429", "500", "503"):
            self.corpo()
            return self.responder(int(falha), {"error_summary": "too_many_requests/.."}, cabecalhos=[("Retry-After", "0")])
        if falha == "403limite":
            self.corpo()
            motivo = {"domain": "usageLimits", "reason": "userRateLimitExceeded", "message": "User Rate Limit Exceeded"}
            return self.responder(403, {"error": {"code": 403, "message": "User Rate Limit Exceeded", "errors": [motivo]}})
        if falha == "json":
            self.corpo()
            return self.responder(200, "{quebrado")
        if falha == "enorme":
            self.corpo()
            return self.responder(200, {"entries": [], "has_more": False, "files": [], "value": [],
                                        "enchimento": "x" * (5 << 20)})
        if falha == "sem_fim":
            self.corpo()
            seguinte = "https://%s%s?$skiptoken=0" % (self.headers["Host"], partes.path)
            return self.responder(200, {"entries": [], "has_more": True, "cursor": "c", "files": [],
                                        "nextPageToken": "0", "value": [], "@odata.nextLink": seguinte})
        if falha == "travar":
            # A link that stops: the request is neither read nor answered for a minute, and the
            # connection is closed then.
            self.close_connection = True
            time.sleep(60)
            return
        self.close_connection = falha == "cortar"
        self.parado = falha == "parado"
        self.hash_errado = falha == "hash_errado"
        self.rota(metodo, partes.path, consulta, cortar=falha == "cortar")

    def do_GET(self):
        self.tratar("GET")

    def do_POST(self):
        self.tratar("POST")

    def do_PUT(self):
        self.tratar("PUT")

    def do_DELETE(self):
        self.tratar("DELETE")

    def do_PATCH(self):
        self.tratar("PATCH")

    def rota(self, metodo, caminho, consulta, cortar):
        raise NotImplementedError

    def entregar(self, status, corpo, cortar, **opcoes):
        """Answers, unless the connection is to drop once the work is done."""
        if cortar:
            self.wfile.flush()
            self.connection.shutdown(2)
            return
        self.responder(status, corpo, **opcoes)

    def oauth(self, metodo, consulta):
        if metodo == "GET":
            destino = self.contas.autorizar(consulta)
            if destino is None:
                return self.responder(400, "<p>client_id ou redirect_uri inválido</p>", "text/html; charset=utf-8")
            self.send_response(302)
            self.send_header("Location", destino)
            self.send_header("Content-Length", "0")
            return self.end_headers()
        formulario = dict(parse_qsl(self.corpo().decode(), keep_blank_values=True))
        basica = self.headers.get("Authorization", "")
        status, corpo = self.contas.token(formulario, basica[6:] if basica.startswith("Basic ") else "")
        self.responder(status, corpo)


def agora_iso(segundos):
    return datetime.fromtimestamp(int(segundos), timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


class Dropbox(Servico):
    raiz = ""
    sessoes = {}
    links = {}

    def real(self, caminho):
        return os.path.join(self.raiz, caminho.lstrip("/"))

    def metadados(self, caminho):
        real = self.real(caminho)
        nome = os.path.basename(caminho)
        if os.path.isdir(real):
            return {".tag": "folder", "name": nome, "path_display": caminho, "path_lower": caminho.lower(), "id": "id:" + caminho}
        estado = os.stat(real)
        return {".tag": "file", "name": nome, "path_display": caminho, "path_lower": caminho.lower(), "id": "id:" + caminho,
                "size": estado.st_size, "server_modified": agora_iso(estado.st_mtime), "client_modified": agora_iso(estado.st_mtime),
                "content_hash": hashes_de(real, self.hash_errado)["content_hash"]}

    def erro(self, resumo, detalhe=None, status=409):
        tag = resumo.split("/")[0]
        erro = {".tag": tag} | (detalhe or {})
        self.responder(status, {"error_summary": resumo + "/..", "error": erro})

    def argumento(self):
        texto = self.headers.get("Dropbox-API-Arg", "")
        if any(ord(c) > 127 for c in texto):
            return None
        return json.loads(texto)

    def rota(self, metodo, caminho, consulta, cortar):
        if caminho == "/oauth2/authorize" or caminho == "/oauth2/token":
            return self.oauth(metodo, consulta)
        if metodo != "POST" or not caminho.startswith("/2/"):
            return self.responder(404, "not found", "text/plain")
        problema = self.contas.acesso(self.headers.get("Authorization"))
        if problema:
            self.corpo()
            return self.erro(problema + "_access_token", status=401)
        nome = caminho[3:].replace("/", "_")
        if caminho.startswith("/2/files/upload_session") or caminho == "/2/files/download":
            argumento = self.argumento()
            if argumento is None:
                self.corpo()
                return self.responder(400, "Error in call: Dropbox-API-Arg header must be ASCII", "text/plain")
        else:
            texto = self.corpo()
            try:
                argumento = json.loads(texto) if texto else None
            except ValueError:
                return self.responder(400, "Error in call: could not decode input as JSON", "text/plain")
        tratador = getattr(self, "api_" + nome, None)
        if tratador is None:
            return self.responder(400, "Unknown API function", "text/plain")
        tratador(argumento, cortar)

    def api_users_get_current_account(self, _argumento, cortar):
        self.entregar(200, {"account_id": "dbid:teste", "email": "teste@tamaskel.local"}, cortar)

    def pagina(self, entradas, inicio):
        fim = inicio + 3
        cursor = base64.urlsafe_b64encode(json.dumps([entradas, fim]).encode()).decode()
        return {"entries": entradas[inicio:fim], "cursor": cursor, "has_more": fim < len(entradas)}

    def api_files_list_folder(self, argumento, cortar):
        caminho = argumento["path"]
        if caminho == "/":
            return self.responder(400, 'Error in call to API function "files/list_folder": request body: path: Specify the root folder as an empty string rather than as "/".', "text/plain")
        real = self.real(caminho)
        if not os.path.isdir(real):
            return self.erro("path/not_found")
        nomes = sorted(os.listdir(real), key=lambda n: os.stat(os.path.join(real, n)).st_ctime_ns)
        entradas = [self.metadados(caminho + "/" + n) for n in nomes]
        self.entregar(200, self.pagina(entradas, 0), cortar)

    def api_files_list_folder_continue(self, argumento, cortar):
        entradas, inicio = json.loads(base64.urlsafe_b64decode(argumento["cursor"]))
        self.entregar(200, self.pagina(entradas, inicio), cortar)

    def api_files_create_folder_v2(self, argumento, cortar):
        real = self.real(argumento["path"])
        if os.path.exists(real):
            return self.erro("path/conflict/folder", {"path": {".tag": "conflict"}})
        if not os.path.isdir(os.path.dirname(real)):
            return self.erro("path/not_found")
        os.mkdir(real)
        self.entregar(200, {"metadata": self.metadados(argumento["path"])}, cortar)

    def api_files_upload_session_start(self, _argumento, cortar):
        sessao = secrets.token_hex(12)
        temporario = os.path.join(self.raiz, "..", "sessoes", sessao)
        with open(temporario, "wb") as arquivo:
            self.corpo_para(arquivo)
        with self.contas.trava:
            self.sessoes[sessao] = temporario
        self.entregar(200, {"session_id": sessao}, cortar)

    def sessao(self, cursor, embrulho):
        """The session's file; else the error answered, as append_v2 (no wrapper) or finish
        (inside lookup_failed) shape it. A part dropped (parado) gets the incorrect_offset answer
        with the offset the session already had."""
        with self.contas.trava:
            temporario = self.sessoes.get(cursor["session_id"])
        guardado = os.path.getsize(temporario) if temporario else 0
        if temporario is not None and cursor["offset"] == guardado and not self.parado:
            return temporario
        self.corpo()
        erro = {".tag": "not_found"} if temporario is None else {".tag": "incorrect_offset", "correct_offset": guardado}
        resumo = erro[".tag"] + "/.."
        if embrulho:
            erro = {".tag": embrulho, embrulho: erro}
            resumo = embrulho + "/" + resumo
        self.responder(409, {"error_summary": resumo, "error": erro})
        return None

    def api_files_upload_session_append_v2(self, argumento, cortar):
        temporario = self.sessao(argumento["cursor"], None)
        if temporario is None:
            return
        parte = temporario + ".parte"
        with open(parte, "wb") as arquivo:
            self.corpo_para(arquivo)  # a part that does not arrive whole is not kept
        with open(temporario, "ab") as destino, open(parte, "rb") as origem:
            shutil.copyfileobj(origem, destino, BLOCO)
        os.remove(parte)
        self.entregar(200, None, cortar)

    def api_files_upload_session_finish(self, argumento, cortar):
        temporario = self.sessao(argumento["cursor"], "lookup_failed")
        if temporario is None:
            return
        with open(temporario, "ab") as arquivo:
            self.corpo_para(arquivo)
        caminho = argumento["commit"]["path"]
        real = self.real(caminho)
        if not os.path.isdir(os.path.dirname(real)):
            return self.erro("path/not_found")
        if os.path.exists(real) and argumento["commit"].get("mode") != "overwrite":
            return self.erro("path/conflict/file")
        os.replace(temporario, real)
        with self.contas.trava:
            del self.sessoes[argumento["cursor"]["session_id"]]
        self.entregar(200, self.metadados(caminho), cortar)

    def api_files_download(self, argumento, _cortar):
        caminho = argumento["path"]
        real = self.real(caminho)
        if not os.path.isfile(real):
            return self.erro("path/not_found")
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(os.path.getsize(real)))
        self.send_header("Dropbox-API-Result", json.dumps(self.metadados(caminho)))
        self.end_headers()
        with open(real, "rb") as arquivo:
            shutil.copyfileobj(arquivo, self.wfile, BLOCO)

    def api_files_delete_v2(self, argumento, cortar):
        real = self.real(argumento["path"])
        if not os.path.exists(real):
            return self.erro("path_lookup/not_found")
        metadados = self.metadados(argumento["path"])
        shutil.rmtree(real) if os.path.isdir(real) else os.remove(real)
        self.entregar(200, {"metadata": metadados}, cortar)

    def api_sharing_create_shared_link_with_settings(self, argumento, cortar):
        caminho = argumento["path"]
        if not os.path.exists(self.real(caminho)):
            return self.erro("path/not_found")
        with self.contas.trava:
            existente = caminho in self.links
            url = self.links.setdefault(caminho, "https://www.dropbox.com/s/%s/%s?dl=0" % (secrets.token_hex(6), os.path.basename(caminho)))
        if existente:
            return self.erro("shared_link_already_exists")
        self.entregar(200, {".tag": "file", "url": url, "name": os.path.basename(caminho), "path_lower": caminho.lower()}, cortar)

    def api_sharing_list_shared_links(self, argumento, cortar):
        with self.contas.trava:
            url = self.links.get(argumento.get("path"))
        links = [{".tag": "file", "url": url, "path_lower": argumento["path"].lower()}] if url else []
        self.entregar(200, {"links": links, "has_more": False}, cortar)


class GoogleDrive(Servico):
    """Drive API v3 as the program uses it: files by id under "root", queries of the forms
    name='..', mimeType='..', '<id>' in parents and trashed=false joined by "and", resumable
    uploads (PUT or POST of parts, 308 with Range), permissions and webContentLink."""

    raiz = ""
    itens = {}
    sessoes = {}
    relogio = [0]
    PASTA = "application/vnd.google-apps.folder"

    def erro(self, status, mensagem):
        self.responder(status, {"error": {"code": status, "message": mensagem, "errors": [{"message": mensagem, "reason": "notFound" if status == 404 else "invalid"}]}})

    def criar(self, metadados, tamanho=None, item_id=None):
        with self.contas.trava:
            self.relogio[0] += 1
            agora = datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"
            item = self.itens.get(item_id) or {"id": item_id or secrets.token_urlsafe(12), "ordem": self.relogio[0],
                                              "createdTime": agora, "parents": metadados.get("parents", ["root"]),
                                              "trashed": False, "publico": False}
            item.update({"name": metadados.get("name", item.get("name", "")), "modifiedTime": agora,
                         "mimeType": metadados.get("mimeType", item.get("mimeType", "application/octet-stream"))})
            if tamanho is not None:
                item["size"] = str(tamanho)
            self.itens[item["id"]] = item
        return item

    def recurso(self, item):
        visivel = {c: item[c] for c in ("id", "name", "mimeType", "createdTime", "modifiedTime", "parents") if c in item}
        if "size" in item:
            visivel["size"] = item["size"]
            visivel["webContentLink"] = "https://drive.google.com/uc?id=%s&export=download" % item["id"]
            # the checksums only where the request's fields name them, as Drive does
            campos = getattr(self, "campos", "")
            hashes = hashes_de(os.path.join(self.raiz, item["id"]), self.hash_errado)
            if "sha256Checksum" in campos and not self.contas.sem_sha256:
                visivel["sha256Checksum"] = hashes["sha256"]
            if "md5Checksum" in campos:
                visivel["md5Checksum"] = hashes["md5"]
        return visivel

    @staticmethod
    def clausulas(consulta):
        """The query's clauses as predicates on an item; None when it is not of the known forms."""
        pedacos, atual, aspas, i = [], "", False, 0
        while i < len(consulta):
            c = consulta[i]
            if aspas and c == "\\" and i + 1 < len(consulta):
                atual += c + consulta[i + 1]
                i += 2
                continue
            if c == "'":
                aspas = not aspas
            if not aspas and consulta.startswith(" and ", i):
                pedacos.append(atual)
                atual, i = "", i + 5
                continue
            atual += c
            i += 1
        pedacos.append(atual)

        def valor(texto):
            texto = texto.strip()
            if len(texto) < 2 or texto[0] != "'" or texto[-1] != "'":
                return None
            saida, i = "", 1
            while i < len(texto) - 1:
                if texto[i] == "\\":
                    i += 1
                elif texto[i] == "'":
                    return None  # an unescaped quote inside the value
                saida += texto[i]
                i += 1
            return saida

        predicados = []
        for pedaco in pedacos:
            pedaco = pedaco.strip()
            if pedaco == "trashed=false":
                predicados.append(lambda item: not item["trashed"])
            elif pedaco.endswith(" in parents") and valor(pedaco[: -len(" in parents")]) is not None:
                pai = valor(pedaco[: -len(" in parents")])
                predicados.append(lambda item, pai=pai: pai in item["parents"])
            elif "=" in pedaco and pedaco.split("=", 1)[0].strip() in ("name", "mimeType") and valor(pedaco.split("=", 1)[1]) is not None:
                campo, texto = pedaco.split("=", 1)
                predicados.append(lambda item, c=campo.strip(), v=valor(texto): item.get(c) == v)
            else:
                return None
        return predicados

    def rota(self, metodo, caminho, consulta, cortar):
        if caminho in ("/o/oauth2/v2/auth", "/token"):
            return self.oauth(metodo, consulta)
        self.campos = consulta.get("fields", "")
        problema = self.contas.acesso(self.headers.get("Authorization"))
        if problema and "upload_id" not in consulta:
            self.corpo()
            return self.responder(401, {"error": {"code": 401, "message": "Request had invalid authentication credentials.", "status": "UNAUTHENTICATED"}})
        partes = caminho.strip("/").split("/")
        if caminho == "/drive/v3/about":
            return self.entregar(200, {"user": {"displayName": "Teste", "emailAddress": "teste@tamaskel.local"}}, cortar)
        if partes[:3] == ["upload", "drive", "v3"]:
            return self.upload(metodo, partes[4] if len(partes) > 4 else None, consulta, cortar)
        if partes[:3] != ["drive", "v3", "files"]:
            return self.erro(404, "Not Found")
        if len(partes) == 3 and metodo == "GET":
            return self.listar(consulta, cortar)
        if len(partes) == 3 and metodo == "POST":
            metadados = json.loads(self.corpo() or b"{}")
            return self.entregar(200, self.recurso(self.criar(metadados, 0 if metadados.get("mimeType") != self.PASTA else None)), cortar)
        with self.contas.trava:
            item = self.itens.get(partes[3])
        if item is None or item["trashed"]:
            self.corpo()
            return self.erro(404, "File not found: %s." % partes[3])
        if len(partes) == 5 and partes[4] == "permissions" and metodo == "POST":
            pedido = json.loads(self.corpo() or b"{}")
            item["publico"] = pedido.get("type") == "anyone" and pedido.get("role") == "reader"
            return self.entregar(200, {"kind": "drive#permission", "id": "anyoneWithLink", "type": "anyone", "role": "reader"}, cortar)
        if metodo == "DELETE":
            self.apagar(item["id"])
            return self.entregar(204, b"", cortar)
        if consulta.get("alt") == "media":
            real = os.path.join(self.raiz, item["id"])
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(os.path.getsize(real)))
            self.end_headers()
            with open(real, "rb") as arquivo:
                shutil.copyfileobj(arquivo, self.wfile, BLOCO)
            return None
        return self.entregar(200, self.recurso(item), cortar)

    def apagar(self, item_id):
        with self.contas.trava:
            filhos = [i for i, item in self.itens.items() if item_id in item["parents"]]
            self.itens.pop(item_id, None)
        for filho in filhos:
            self.apagar(filho)
        real = os.path.join(self.raiz, item_id)
        if os.path.exists(real):
            os.remove(real)

    def listar(self, consulta, cortar):
        predicados = self.clausulas(consulta.get("q", "trashed=false"))
        if predicados is None:
            return self.erro(400, "Invalid Value")
        with self.contas.trava:
            achados = sorted((i for i in self.itens.values() if all(p(i) for p in predicados)), key=lambda i: i["ordem"])
        inicio = int(consulta.get("pageToken") or 0)
        fim = inicio + 3
        resposta = {"files": [self.recurso(i) for i in achados[inicio:fim]]}
        if fim < len(achados):
            resposta["nextPageToken"] = str(fim)
        self.entregar(200, resposta, cortar)

    def upload(self, metodo, item_id, consulta, cortar):
        if "upload_id" in consulta:
            return self.parte(consulta["upload_id"], cortar)
        if consulta.get("uploadType") != "resumable":
            self.corpo()
            return self.erro(400, "only resumable uploads here")
        metadados = json.loads(self.corpo() or b"{}")
        sessao = secrets.token_urlsafe(16)
        temporario = os.path.join(self.raiz, "..", "sessoes", sessao)
        open(temporario, "wb").close()
        with self.contas.trava:
            self.sessoes[sessao] = {"metadados": metadados, "total": int(self.headers["X-Upload-Content-Length"]), "arquivo": temporario, "destino": item_id,
                                   "campos": consulta.get("fields", "")}
        local = "https://%s/upload/drive/v3/files?uploadType=resumable&upload_id=%s" % (self.anfitriao(), sessao)
        self.entregar(200, b"", cortar, cabecalhos=[("Location", local)])

    def parte(self, sessao_id, cortar):
        with self.contas.trava:
            sessao = self.sessoes.get(sessao_id)
        if sessao is None:
            self.corpo()
            return self.erro(404, "upload session not found")
        faixa = self.headers.get("Content-Range", "")
        guardado = os.path.getsize(sessao["arquivo"])
        inicio = None if faixa.startswith("bytes */") else int(faixa[6:].split("-")[0])
        if inicio != guardado or self.parado:
            self.corpo()  # a status query, or not where the service stands: it says where that is
        else:
            parte = sessao["arquivo"] + ".parte"
            with open(parte, "wb") as arquivo:
                self.corpo_para(arquivo)
            with open(sessao["arquivo"], "ab") as destino, open(parte, "rb") as origem:
                shutil.copyfileobj(origem, destino, BLOCO)
            os.remove(parte)
            guardado = os.path.getsize(sessao["arquivo"])
        if guardado < sessao["total"]:
            cabecalhos = [("Range", "bytes=0-%d" % (guardado - 1))] if guardado else []
            return self.entregar(308, b"", cortar, cabecalhos=cabecalhos)
        item = self.criar(sessao["metadados"], guardado, sessao["destino"])
        self.campos = sessao["campos"]  # the final answer has the fields the session was opened with
        os.replace(sessao["arquivo"], os.path.join(self.raiz, item["id"]))
        with self.contas.trava:
            self.sessoes.pop(sessao_id, None)
        self.entregar(200, self.recurso(item), cortar)


class OneDrive(Servico):
    """Microsoft Graph v1.0 as the program uses it: /me/drive, children with @odata.nextLink,
    folders with conflictBehavior, upload sessions (202 with nextExpectedRanges, 416 for a range
    not expected, GET for the status), simple PUT of content, a 302 to a pre-authenticated
    address for downloads, createLink."""

    raiz = ""
    itens = {}
    sessoes = {}
    relogio = [0]

    def erro(self, status, codigo, mensagem):
        self.responder(status, {"error": {"code": codigo, "message": mensagem}})

    def recurso(self, item):
        visivel = {"id": item["id"], "name": item["name"], "lastModifiedDateTime": item["mtime"],
                   "size": item.get("size", 0)}
        if item["pasta"]:
            visivel["folder"] = {"childCount": 0}
            return visivel
        hashes = hashes_de(os.path.join(self.raiz, item["id"]), self.hash_errado)
        reportados = {"quickXorHash": hashes["quickXorHash"]}
        if not self.contas.sem_sha256:
            reportados["sha256Hash"] = hashes["sha256"].upper()
        visivel["file"] = {"mimeType": "application/octet-stream", "hashes": reportados}
        return visivel

    def filho(self, pai, nome):
        with self.contas.trava:
            for item in self.itens.values():
                if item["pai"] == pai and item["name"].lower() == nome.lower():
                    return item
        return None

    def novo(self, pai, nome, pasta, tamanho=0):
        with self.contas.trava:
            self.relogio[0] += 1
            item = {"id": secrets.token_hex(8).upper(), "pai": pai, "name": nome, "pasta": pasta, "size": tamanho,
                    "ordem": self.relogio[0], "mtime": datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")}
            self.itens[item["id"]] = item
        return item

    def guardar(self, pai, nome, temporario):
        """The file's content put in place, replacing one of that name."""
        existente = self.filho(pai, nome)
        item = existente or self.novo(pai, nome, False)
        os.replace(temporario, os.path.join(self.raiz, item["id"]))
        with self.contas.trava:
            item["size"] = os.path.getsize(os.path.join(self.raiz, item["id"]))
            item["mtime"] = datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
        return item

    def rota(self, metodo, caminho, consulta, cortar):
        if caminho in ("/common/oauth2/v2.0/authorize", "/common/oauth2/v2.0/token"):
            return self.oauth(metodo, consulta)
        if caminho.startswith("/_sessao/"):
            return self.sessao(metodo, caminho.split("/")[2], cortar)
        if caminho.startswith("/_conteudo/"):
            return self.conteudo(caminho.split("/")[2])
        problema = self.contas.acesso(self.headers.get("Authorization"))
        if problema:
            self.corpo()
            return self.erro(401, "InvalidAuthenticationToken", "Access token has expired or is not yet valid.")
        if not caminho.startswith("/v1.0/me/drive"):
            return self.erro(404, "itemNotFound", "not found")
        resto = caminho[len("/v1.0/me/drive"):]
        if resto == "":
            return self.entregar(200, {"id": "drive", "driveType": "personal"}, cortar)
        # /root, /items/{id}, then ":/{name}:" and an action, or /children, /content, /createLink
        if resto.startswith("/root"):
            alvo, resto = "root", resto[len("/root"):]
        elif resto.startswith("/items/"):
            partes = resto[len("/items/"):].split("/", 1)
            alvo = partes[0].split(":")[0]
            resto = resto[len("/items/") + len(alvo):]
        else:
            return self.erro(404, "itemNotFound", "not found")
        if alvo != "root" and alvo not in self.itens:
            self.corpo()
            return self.erro(404, "itemNotFound", "The resource could not be found.")
        if resto.startswith(":/"):
            nome, acao = resto[2:].split(":", 1)
            return self.por_nome(metodo, alvo, unquote(nome), acao, cortar)
        if resto == "/children" and metodo == "GET":
            return self.listar(alvo, consulta, cortar)
        if resto == "/children" and metodo == "POST":
            pedido = json.loads(self.corpo() or b"{}")
            if self.filho(alvo, pedido["name"]) and pedido.get("@microsoft.graph.conflictBehavior") == "fail":
                return self.erro(409, "nameAlreadyExists", "The specified item name already exists.")
            return self.entregar(201, self.recurso(self.novo(alvo, pedido["name"], "folder" in pedido)), cortar)
        if resto == "/content" and metodo == "GET":
            local = "https://%s/_conteudo/%s" % (self.headers["Host"], alvo)
            self.send_response(302)
            self.send_header("Location", local)
            self.send_header("Content-Length", "0")
            return self.end_headers()
        if resto == "/createLink" and metodo == "POST":
            self.corpo()
            item = self.itens[alvo]
            novo = "link" not in item
            item.setdefault("link", "https://1drv.ms/u/s!%s" % secrets.token_urlsafe(9))
            return self.entregar(201 if novo else 200, {"link": {"type": "view", "scope": "anonymous", "webUrl": item["link"]}}, cortar)
        if resto == "" and metodo == "DELETE":
            self.apagar(alvo)
            return self.entregar(204, b"", cortar)
        return self.erro(400, "invalidRequest", "unsupported")

    def apagar(self, item_id):
        with self.contas.trava:
            filhos = [i for i, item in self.itens.items() if item["pai"] == item_id]
            self.itens.pop(item_id, None)
        for filho in filhos:
            self.apagar(filho)
        real = os.path.join(self.raiz, item_id)
        if os.path.exists(real):
            os.remove(real)

    def listar(self, alvo, consulta, cortar):
        with self.contas.trava:
            filhos = sorted((i for i in self.itens.values() if i["pai"] == alvo), key=lambda i: i["ordem"])
        inicio = int(consulta.get("$skiptoken") or 0)
        resposta = {"value": [self.recurso(i) for i in filhos[inicio:inicio + 3]]}
        if inicio + 3 < len(filhos):
            base = "root" if alvo == "root" else "items/" + alvo
            resposta["@odata.nextLink"] = "https://%s/v1.0/me/drive/%s/children?$skiptoken=%d" % (self.anfitriao(), base, inicio + 3)
        self.entregar(200, resposta, cortar)

    def por_nome(self, metodo, pai, nome, acao, cortar):
        if acao == "/content" and metodo == "PUT":
            temporario = os.path.join(self.raiz, "..", "sessoes", secrets.token_hex(8))
            with open(temporario, "wb") as arquivo:
                self.corpo_para(arquivo)
            return self.entregar(201, self.recurso(self.guardar(pai, nome, temporario)), cortar)
        if acao == "/createUploadSession" and metodo == "POST":
            self.corpo()
            sessao = secrets.token_urlsafe(16)
            temporario = os.path.join(self.raiz, "..", "sessoes", sessao)
            open(temporario, "wb").close()
            with self.contas.trava:
                self.sessoes[sessao] = {"pai": pai, "nome": nome, "arquivo": temporario}
            local = "https://%s/_sessao/%s" % (self.anfitriao(), sessao)
            return self.entregar(200, {"uploadUrl": local, "expirationDateTime": "2099-01-01T00:00:00Z"}, cortar)
        self.corpo()
        return self.erro(400, "invalidRequest", "unsupported")

    def sessao(self, metodo, sessao_id, cortar):
        if self.headers.get("Authorization"):
            self.corpo()
            return self.erro(401, "unauthenticated", "uploadUrl takes no Authorization header")
        with self.contas.trava:
            sessao = self.sessoes.get(sessao_id)
        if sessao is None:
            self.corpo()
            return self.erro(404, "itemNotFound", "upload session not found")
        guardado = os.path.getsize(sessao["arquivo"])
        if metodo == "GET":
            return self.entregar(200, {"nextExpectedRanges": ["%d-" % guardado]}, cortar)
        faixa = self.headers.get("Content-Range", "")
        inicio, resto = faixa[6:].split("-")
        total = int(resto.split("/")[1])
        if int(inicio) != guardado:
            self.corpo()
            return self.erro(416, "invalidRange", "The uploaded fragment overlaps with data that has already been received.")
        if self.parado:
            self.corpo()
            return self.entregar(202, {"nextExpectedRanges": ["%d-" % guardado]}, cortar)
        parte = sessao["arquivo"] + ".parte"
        with open(parte, "wb") as arquivo:
            self.corpo_para(arquivo)
        with open(sessao["arquivo"], "ab") as destino, open(parte, "rb") as origem:
            shutil.copyfileobj(origem, destino, BLOCO)
        os.remove(parte)
        guardado = os.path.getsize(sessao["arquivo"])
        if guardado < total:
            return self.entregar(202, {"nextExpectedRanges": ["%d-" % guardado]}, cortar)
        with self.contas.trava:
            self.sessoes.pop(sessao_id, None)
        self.entregar(201, self.recurso(self.guardar(sessao["pai"], sessao["nome"], sessao["arquivo"])), cortar)

    def conteudo(self, item_id):
        real = os.path.join(self.raiz, item_id)
        if self.headers.get("Authorization"):
            return self.erro(400, "invalidRequest", "pre-authenticated address takes no Authorization header")
        if not os.path.isfile(real):
            return self.erro(404, "itemNotFound", "not found")
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(os.path.getsize(real)))
        self.end_headers()
        with open(real, "rb") as arquivo:
            shutil.copyfileobj(arquivo, self.wfile, BLOCO)


def servir(classe, contexto, servidores):
    servidor = ThreadingHTTPServer(("127.0.0.1", 0), classe)
    servidor.daemon_threads = True
    servidor.socket = contexto.wrap_socket(servidor.socket, server_side=True, do_handshake_on_connect=False)
    servidores.append(servidor)
    threading.Thread(target=servidor.serve_forever, daemon=True).start()
    return servidor.server_address[1]


def main():
    pasta = sys.argv[1]
    os.umask(0o077)
    contas = Contas(os.environ["NUVEM_CHAVE"], os.environ["NUVEM_SEGREDO"])
    Servico.contas = contas
    Dropbox.raiz = os.path.join(pasta, "dropbox", "arquivos")
    os.makedirs(Dropbox.raiz, exist_ok=True)
    os.makedirs(os.path.join(pasta, "dropbox", "sessoes"), exist_ok=True)
    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(os.path.join(pasta, "tls", "servidor.crt"), os.path.join(pasta, "tls", "servidor.key"))
    servidores = []
    GoogleDrive.raiz = os.path.join(pasta, "google", "arquivos")
    os.makedirs(GoogleDrive.raiz, exist_ok=True)
    os.makedirs(os.path.join(pasta, "google", "sessoes"), exist_ok=True)
    OneDrive.raiz = os.path.join(pasta, "onedrive", "arquivos")
    os.makedirs(OneDrive.raiz, exist_ok=True)
    os.makedirs(os.path.join(pasta, "onedrive", "sessoes"), exist_ok=True)
    for classe in (GoogleDrive, OneDrive):
        classe.porta_desvio = servir(type(classe.__name__ + "Desvio", (classe,), {"desvio": True}), contexto, servidores)
    portas = {"NUVEM_PORTA_DROPBOX": servir(Dropbox, contexto, servidores),
              "NUVEM_PORTA_GOOGLE": servir(GoogleDrive, contexto, servidores),
              "NUVEM_PORTA_MICROSOFT": servir(OneDrive, contexto, servidores)}
    temporario = os.path.join(pasta, "portas.tmp")
    with open(temporario, "w") as arquivo:
        arquivo.writelines(f"{nome}={porta}\n" for nome, porta in portas.items())
    os.replace(temporario, os.path.join(pasta, "portas"))
    threading.Event().wait()


if __name__ == "__main__":
    main()
