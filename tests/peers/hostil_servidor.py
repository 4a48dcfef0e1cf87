"""Misbehaving FTP servers on loopback for the test suite (started by hostil.sh).

    hostil_servidor.py PASTA

HOSTIL_PORTA_MUDO accepts connections and never greets. HOSTIL_PORTA_SEM_TLS greets, refuses
AUTH and every login, and appends each command line it receives, as received, to
PASTA/recebido.log: what a client gave away to a server it should not trust.
HOSTIL_PORTA_SEM_FIM takes any login and answers every listing with lines that never end (in
passive mode), short ones or, in a folder whose name has "longas", lines of about a kilobyte.
Once all listen, the ports are written to PASTA/portas, one NAME=port a line.
"""

import asyncio
import os
import sys


async def mudo(leitor, escritor):
    # Holds the connection open and silent until the client gives up.
    await leitor.read()
    escritor.close()


RESPOSTAS = {
    b"AUTH": b"502 AUTH not implemented.\r\n",
    b"USER": b"331 Password required.\r\n",
    b"PASS": b"530 Login incorrect.\r\n",
    b"QUIT": b"221 Bye.\r\n",
}


def sem_tls(registro):
    async def atender(leitor, escritor):
        escritor.write(b"220 Servidor sem TLS.\r\n")
        await escritor.drain()
        while linha := await leitor.readline():
            with open(registro, "ab") as arquivo:
                arquivo.write(linha)
            verbo = linha.split(b" ", 1)[0].strip().upper()
            escritor.write(RESPOSTAS.get(verbo, b"500 Unknown command.\r\n"))
            await escritor.drain()
            if verbo == b"QUIT":
                break
        escritor.close()

    return atender


SEM_FIM = {
    b"USER": b"331 Password required.\r\n",
    b"PASS": b"230 Logged in.\r\n",
    b"FEAT": b"211-Features:\r\n MLST type*;size*;modify*;\r\n211 End\r\n",
    b"PWD": b'257 "/" is the current directory.\r\n',
    b"CWD": b"250 OK.\r\n",
    b"TYPE": b"200 OK.\r\n",
    b"QUIT": b"221 Bye.\r\n",
}


async def linhas_sem_fim(escritor, longas):
    nome = b"x" * 1000 if longas else b"arquivo"
    numero = 0
    try:
        while True:
            bloco = b"".join(
                b"type=file;size=1; %s_%d\r\n" % (nome, numero + i) for i in range(256)
            )
            numero += 256
            escritor.write(bloco)
            await escritor.drain()
    except (ConnectionError, OSError):
        pass
    escritor.close()


async def sem_fim(leitor, escritor):
    escritor.write(b"220 Listagem sem fim.\r\n")
    longas = False
    dados = asyncio.get_running_loop().create_future()

    async def conexao_dados(leitor_dados, escritor_dados):
        if not dados.done():
            dados.set_result(escritor_dados)

    servidor_dados = None
    while linha := await leitor.readline():
        verbo, _, argumento = linha.strip().partition(b" ")
        verbo = verbo.upper()
        if verbo == b"CWD":
            longas = b"longas" in argumento
        if verbo == b"EPSV":
            servidor_dados = await asyncio.start_server(conexao_dados, "127.0.0.1", 0)
            porta = servidor_dados.sockets[0].getsockname()[1]
            escritor.write(b"229 Entering Extended Passive Mode (|||%d|)\r\n" % porta)
        elif verbo in (b"MLSD", b"LIST") and servidor_dados:
            escritor.write(b"150 Here it comes.\r\n")
            await escritor.drain()
            await linhas_sem_fim(await dados, longas)
            escritor.write(b"426 Transfer aborted.\r\n")
        else:
            escritor.write(SEM_FIM.get(verbo, b"502 Not implemented.\r\n"))
        await escritor.drain()
        if verbo == b"QUIT":
            break
    if servidor_dados:
        servidor_dados.close()
    escritor.close()


async def main():
    pasta = sys.argv[1]
    servidores = {
        "HOSTIL_PORTA_MUDO": await asyncio.start_server(mudo, "127.0.0.1", 0),
        "HOSTIL_PORTA_SEM_TLS": await asyncio.start_server(
            sem_tls(os.path.join(pasta, "recebido.log")), "127.0.0.1", 0
        ),
        "HOSTIL_PORTA_SEM_FIM": await asyncio.start_server(sem_fim, "127.0.0.1", 0),
    }
    temporario = os.path.join(pasta, "portas.tmp")
    with open(temporario, "w") as arquivo:
        for nome, servidor in servidores.items():
            arquivo.write(f"{nome}={servidor.sockets[0].getsockname()[1]}\n")
    os.replace(temporario, os.path.join(pasta, "portas"))
    await asyncio.gather(*(s.serve_forever() for s in servidores.values()))


if __name__ == "__main__":
    asyncio.run(main())
