"""SMTP server on loopback for the test suite, three listeners in one process (started by smtp.sh).

    smtp_servidor.py PASTA

PASTA holds tls/ (servidor.crt and servidor.key) and caixa/, where each accepted message lands
as <n>.eml (the bytes as received) and <n>.json (its summary), n growing. AUTH takes any user name
with the password in SMTP_SENHA. Once every listener is open, the ports are written to
PASTA/portas, one NAME=port a line.
"""

import asyncio
import hashlib
import hmac
import json
import logging
import os
import ssl
import sys
import time
import warnings
from email import message_from_bytes
from email.policy import default as politica_padrao

from aiosmtpd.smtp import SMTP, AuthResult

CABECALHOS = ("from", "to", "cc", "bcc", "subject")


class Caixa:
    """Writes the messages; n is the clock in nanoseconds, bumped past the last one, so it grows
    across listeners and across restarts."""

    def __init__(self, pasta):
        self.pasta = pasta
        self.ultimo = 0

    def proximo(self):
        self.ultimo = max(self.ultimo + 1, time.time_ns())
        return self.ultimo

    def gravar(self, nome, conteudo):
        # Temp and rename: a reader never sees half a file.
        temporario = os.path.join(self.pasta, f".{nome}.tmp")
        with open(temporario, "wb") as arquivo:
            arquivo.write(conteudo)
        os.replace(temporario, os.path.join(self.pasta, nome))

    def guardar(self, bruta, resumo):
        n = self.proximo()
        # The raw message first: once the summary is there, so is the message.
        self.gravar(f"{n}.eml", bruta)
        self.gravar(f"{n}.json", json.dumps(resumo, ensure_ascii=False, indent=1).encode())


def texto_da_parte(parte):
    try:
        return parte.get_content()
    except LookupError:  # unknown charset
        return (parte.get_payload(decode=True) or b"").decode("utf-8", "replace")


def resumir_partes(mensagem):
    partes = []
    for parte in mensagem.walk():
        if parte.is_multipart():
            continue
        conteudo = parte.get_payload(decode=True) or b""
        tipo = parte.get_content_type()
        arquivo = parte.get_filename()
        partes.append(
            {
                "tipo": tipo.lower(),
                "charset": parte.get_content_charset(),
                "arquivo": arquivo,
                "texto": texto_da_parte(parte)
                if tipo.startswith("text/") and arquivo is None
                else None,
                "tamanho": len(conteudo),
                "sha256": hashlib.sha256(conteudo).hexdigest(),
            }
        )
    return partes


def cabecalho(mensagem, nome):
    valor = mensagem.get(nome)
    return None if valor is None else str(valor)


class Entrega:
    """aiosmtpd handler: keeps each message before the 250 reply."""

    def __init__(self, caixa, porta):
        self.caixa = caixa
        self.porta = porta

    async def handle_DATA(self, servidor, sessao, envelope):
        bruta = envelope.original_content
        mensagem = message_from_bytes(bruta, policy=politica_padrao)
        mecanismo, usuario = sessao.auth_data if sessao.authenticated else (None, None)
        resumo = {
            "porta": self.porta,
            "tls": servidor.transport.get_extra_info("ssl_object") is not None,
            "mecanismo": mecanismo,
            "usuario": usuario,
            "remetente": envelope.mail_from,
            "destinatarios": list(envelope.rcpt_tos),
            "cabecalhos": {nome: cabecalho(mensagem, nome) for nome in CABECALHOS},
            "partes": resumir_partes(mensagem),
        }
        self.caixa.guardar(bruta, resumo)
        return "250 OK"


def autenticador(senha):
    esperada = senha.encode()

    def autenticar(servidor, sessao, envelope, mecanismo, dados):
        if not hmac.compare_digest(dados.password, esperada):
            return AuthResult(success=False, handled=False)  # 535
        return AuthResult(
            success=True, auth_data=(mecanismo, dados.login.decode("utf-8", "replace"))
        )

    return autenticar


def contexto_tls(pasta):
    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(
        os.path.join(pasta, "tls", "servidor.crt"), os.path.join(pasta, "tls", "servidor.key")
    )
    return contexto


async def abrir(laco, caixa, senha, tls, implicito, **opcoes):
    entrega = Entrega(caixa, 0)

    def fabrica():
        return SMTP(
            entrega,
            loop=laco,
            hostname="localhost",
            authenticator=autenticador(senha),
            auth_required=True,
            **opcoes,
        )

    servidor = await laco.create_server(
        fabrica, host="127.0.0.1", port=0, ssl=tls if implicito else None
    )
    entrega.porta = servidor.sockets[0].getsockname()[1]
    return entrega.porta


async def principal(pasta):
    laco = asyncio.get_running_loop()
    caixa = Caixa(os.path.join(pasta, "caixa"))
    senha = os.environ["SMTP_SENHA"]
    tls = contexto_tls(pasta)
    portas = {
        # TLS from the first byte; aiosmtpd only counts STARTTLS as TLS for AUTH.
        "SMTP_PORTA_IMPLICITO": await abrir(
            laco, caixa, senha, tls, True, auth_require_tls=False
        ),
        "SMTP_PORTA_STARTTLS": await abrir(
            laco, caixa, senha, tls, False, tls_context=tls, require_starttls=True
        ),
        # Offers no STARTTLS and takes AUTH in clear, for clients that must refuse that.
        "SMTP_PORTA_SEM_TLS": await abrir(laco, caixa, senha, tls, False, auth_require_tls=False),
    }
    temporario = os.path.join(pasta, "portas.tmp")
    with open(temporario, "w") as arquivo:
        for nome, porta in portas.items():
            arquivo.write(f"{nome}={porta}\n")
    os.replace(temporario, os.path.join(pasta, "portas"))
    await asyncio.Event().wait()


def main():
    logging.basicConfig(level=logging.WARNING)
    # aiosmtpd warns about its own deprecated login_data on every AUTH.
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    # The clear-text listener takes AUTH on purpose.
    warnings.filterwarnings("ignore", "Requiring AUTH while not requiring TLS")
    asyncio.run(principal(sys.argv[1]))


if __name__ == "__main__":
    main()
