"""HTTPS stand-in for the URL shortener, on loopback for the test suite (started by encurtador.sh).

    encurtador_servidor.py PASTA

PASTA holds tls/ (servidor.crt and servidor.key). The accepted apiKey comes in ENCURTADOR_CHAVE.
Every request is appended to PASTA/pedidos.jsonl, one JSON object a line. Once it listens, the
port is written to PASTA/portas as ENCURTADOR_PORTA=port.
"""

import hashlib
import hmac
import json
import os
import ssl
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit

PREFIXO_LINK = "https://tmk.li/"
CAMPOS = ("longUrl", "login", "apiKey", "version")


def link_curto(longo):
    return PREFIXO_LINK + hashlib.sha256(longo.encode()).hexdigest()[:7]


# The client splits the reply at every comma and takes item 6 with its first 14 and last 3
# characters cut off. No item starts with a quote, and the long link never appears (it may hold
# commas).
def itens_resposta(link):
    hash_ = link[len(PREFIXO_LINK) :]
    return [
        '{"errorCode": 0',
        ' "errorMessage": ""',
        f' "results": {{"tmk": {{"hash": "{hash_}"',
        f' "shortCNAMEUrl": "{link}"',
        ' "shortKeywordUrl": ""',
        f' "userHash": "{hash_}"',
        f' "shortUrl": "{link}"}}}}',
        ' "statusCode": "OK"}',
    ]


def resposta_boa(link):
    itens = itens_resposta(link)
    assert len(itens) == 8 and itens[6] == ' "shortUrl": "' + link + '"}}'
    return ",".join(itens)


def resposta(login, link):
    """(status, content type, body) for this login."""
    json_tipo = "application/json; charset=utf-8"
    itens = itens_resposta(link)
    if login == "sete":
        return 200, json_tipo, ",".join(itens[:3] + itens[4:])
    if login == "nove":
        return 200, json_tipo, ",".join(itens[:6] + [' "ttl": 0'] + itens[6:])
    if login == "curto":
        return 200, json_tipo, ",".join(itens[:6] + [' "u": ""}}'] + itens[7:])
    if login == "lixo":
        return 200, "text/plain; charset=utf-8", "<html><body>erro interno</body></html>"
    if login == "erro":
        return 500, json_tipo, resposta_boa(link)
    return 200, json_tipo, resposta_boa(link)


class Registro:
    def __init__(self, caminho):
        self.arquivo = open(caminho, "a", encoding="utf-8")
        self.trava = threading.Lock()

    def anotar(self, pedido):
        linha = json.dumps(pedido, ensure_ascii=False) + "\n"
        with self.trava:
            self.arquivo.write(linha)
            self.arquivo.flush()


class Encurtador(BaseHTTPRequestHandler):
    chave = b""
    registro = None

    def do_GET(self):
        partes = urlsplit(self.path)
        pares = parse_qsl(partes.query, keep_blank_values=True)
        valores = {}
        for nome, valor in pares:
            valores.setdefault(nome, valor)
        # Logged before the reply, so a test reads it once the client has its answer.
        self.registro.anotar(
            {"alvo": self.path, "chaves": [nome for nome, _ in pares]}
            | {campo: valores.get(campo) for campo in CAMPOS}
        )
        if partes.path != "/shorten":
            return self.responder(404, "text/plain; charset=utf-8", "não encontrado")
        if not hmac.compare_digest(valores.get("apiKey", "").encode(), self.chave):
            return self.responder(403, "text/plain; charset=utf-8", "apiKey inválida")
        if "longUrl" not in valores:
            return self.responder(400, "text/plain; charset=utf-8", "falta longUrl")
        self.responder(*resposta(valores.get("login"), link_curto(valores["longUrl"])))

    def responder(self, status, tipo, corpo):
        dados = corpo.encode()
        self.send_response(status)
        self.send_header("Content-Type", tipo)
        self.send_header("Content-Length", str(len(dados)))
        self.end_headers()
        self.wfile.write(dados)

    def log_request(self, code="-", size="-"):
        pass  # the request log above has it all


def main():
    pasta = sys.argv[1]
    os.umask(0o077)  # the request log holds the apiKey
    Encurtador.chave = os.environ["ENCURTADOR_CHAVE"].encode()
    Encurtador.registro = Registro(os.path.join(pasta, "pedidos.jsonl"))
    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(
        os.path.join(pasta, "tls", "servidor.crt"), os.path.join(pasta, "tls", "servidor.key")
    )
    servidor = ThreadingHTTPServer(("127.0.0.1", 0), Encurtador)
    servidor.daemon_threads = True
    # The handshake happens on the first read, in the request's thread, so a stalled client
    # holds up nobody else.
    servidor.socket = contexto.wrap_socket(
        servidor.socket, server_side=True, do_handshake_on_connect=False
    )
    temporario = os.path.join(pasta, "portas.tmp")
    with open(temporario, "w") as arquivo:
        arquivo.write(f"ENCURTADOR_PORTA={servidor.server_address[1]}\n")
    os.replace(temporario, os.path.join(pasta, "portas"))
    servidor.serve_forever()


if __name__ == "__main__":
    main()
