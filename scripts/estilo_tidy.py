#!/usr/bin/python3
"""clang-tidy over the build's translation units, each clean result kept in the user's cache.

    estilo_tidy.py COMPILACAO PADRAO     (run by scripts/estilo tidy)

Checks every unit of COMPILACAO/compile_commands.json whose source matches PADRAO. A unit's key
hashes all that decides its result: its preprocessed text as compiled (comments kept, for NOLINT),
its compile flags, .clang-tidy and clang-tidy's version. The paths of the checkout and of the build
folder are replaced by names first, so another clone of the same sources finds the same keys.
A unit whose key is in the cache is clean; the others are checked, in parallel over the cores, and
a clean one adds its key. Findings are printed, are never cached and fail the run.

Preprocessing costs seconds per unit, so the build folder keeps what each unit's text hashed to,
with the size and time of every file the preprocessor read: while none of them changes, the text
is not made again.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time

RAIZ = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
CACHE = os.path.join(
    os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache"),
    "ftptamaskel",
    "tidy",
)
# A line marker of the preprocessed text: # LINE "FILE" FLAGS
MARCA = re.compile(rb'^# \d+ "((?:[^"\\]|\\.)*)"', re.MULTILINE)


def sha256(*partes):
    resumo = hashlib.sha256()
    for parte in partes:
        resumo.update(parte if isinstance(parte, bytes) else parte.encode())
        resumo.update(b"\0")
    return resumo.hexdigest()


class Unidade:
    def __init__(self, entrada, compilacao):
        self.diretorio = entrada["directory"]
        self.fonte = os.path.realpath(os.path.join(self.diretorio, entrada["file"]))
        argumentos = entrada.get("arguments") or shlex.split(entrada["command"])
        # The flags without what names this unit's output: preprocessing writes to a pipe.
        self.flags = []
        pular = False
        for argumento in argumentos[1:]:
            if pular:
                pular = False
            elif argumento == "-o":
                pular = True
            elif argumento != "-c" and argumento != entrada["file"]:
                self.flags.append(argumento)
        self.compilador = argumentos[0]
        self.id = sha256(self.diretorio, "\0".join(argumentos), self.fonte)
        # Longest first: the build folder usually lies inside the checkout.
        self.trocas = sorted(
            [(os.path.realpath(compilacao).encode(), b"@COMPILACAO@"), (RAIZ.encode(), b"@RAIZ@")],
            key=lambda troca: -len(troca[0]),
        )

    def neutro(self, texto):
        for caminho, nome in self.trocas:
            texto = texto.replace(caminho, nome)
        return texto

    def assinatura_compilador(self):
        caminho = shutil.which(self.compilador, path=os.environ.get("PATH")) or self.compilador
        estado = os.stat(caminho)
        return [caminho, estado.st_mtime_ns, estado.st_size]

    def preprocessar(self):
        """The hash of the preprocessed text and the files it was made of, with their size and time
        (None when one changed while it was read: the next run preprocesses the unit again)."""
        inicio = time.time_ns()
        processo = subprocess.run(
            [self.compilador, *self.flags, "-E", "-C", self.fonte],
            cwd=self.diretorio,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
        )
        if processo.returncode != 0:
            erro = processo.stderr.decode(errors="replace")
            raise RuntimeError(f"o pré-processamento de {self.fonte} falhou:\n{erro}")
        arquivos = {}
        for marca in MARCA.finditer(processo.stdout):
            nome = marca.group(1).decode(errors="surrogateescape").replace('\\"', '"')
            nome = nome.replace("\\\\", "\\")
            # <built-in>, <command-line>, and the working folder ("/folder//") that -g records
            if nome.startswith("<") or nome.endswith("//"):
                continue
            caminho = os.path.normpath(os.path.join(self.diretorio, nome))
            if caminho not in arquivos:
                estado = os.stat(caminho)
                arquivos[caminho] = [estado.st_mtime_ns, estado.st_size]
        if any(tempo >= inicio for tempo, _ in arquivos.values()):
            arquivos = None
        return sha256(self.neutro(processo.stdout)), arquivos


def inalterado(previa, unidade):
    """Whether the text kept for the unit still holds: same compiler, same files, none touched."""
    if not previa or not previa["arquivos"]:
        return False
    if previa["compilador"] != unidade.assinatura_compilador():
        return False
    for caminho, (tempo, tamanho) in previa["arquivos"].items():
        try:
            estado = os.stat(caminho)
        except OSError:
            return False
        if estado.st_mtime_ns != tempo or estado.st_size != tamanho:
            return False
    return True


def main():
    compilacao, padrao = sys.argv[1], re.compile(sys.argv[2])
    with open(os.path.join(compilacao, "compile_commands.json"), encoding="utf-8") as arquivo:
        entradas = json.load(arquivo)
    unidades = [Unidade(e, compilacao) for e in entradas]
    unidades = [u for u in unidades if padrao.search(u.fonte)]

    with open(os.path.join(RAIZ, ".clang-tidy"), "rb") as arquivo:
        configuracao = arquivo.read()
    versao = subprocess.run(
        ["clang-tidy", "--version"], check=True, stdout=subprocess.PIPE
    ).stdout

    arquivo_previas = os.path.join(compilacao, "tidy", "previas.json")
    try:
        with open(arquivo_previas, encoding="utf-8") as arquivo:
            previas = json.load(arquivo)
    except (OSError, ValueError):
        previas = {}

    def chave(unidade):
        previa = previas.get(unidade.id)
        if not inalterado(previa, unidade):
            texto, arquivos = unidade.preprocessar()
            previa = {
                "compilador": unidade.assinatura_compilador(),
                "arquivos": arquivos,
                "texto": texto,
            }
            previas[unidade.id] = previa
        flags = unidade.neutro("\0".join(unidade.flags).encode())
        fonte = os.path.relpath(unidade.fonte, RAIZ)
        return sha256(previa["texto"], flags, fonte, configuracao, versao)

    def conferir(unidade):
        """None when the unit is clean (from the cache or checked now), else its findings."""
        item = chave(unidade)
        guardado = os.path.join(CACHE, item[:2], item[2:])
        if os.path.exists(guardado):
            return "cache", None
        processo = subprocess.run(
            ["clang-tidy", "-p", compilacao, "--quiet", unidade.fonte],
            cwd=RAIZ,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
        )
        saida = processo.stdout.decode(errors="replace")
        if processo.returncode != 0 or re.search(r"\b(warning|error):", saida):
            # clang-tidy counts the warnings it hid in every header; only the findings matter.
            saida = re.sub(r"^\d+ warnings? generated\.\n", "", saida, flags=re.MULTILINE)
            return "achados", f"clang-tidy {os.path.relpath(unidade.fonte, RAIZ)}\n{saida}"
        os.makedirs(os.path.dirname(guardado), exist_ok=True)
        temporario = f"{guardado}.{os.getpid()}"
        with open(temporario, "w", encoding="utf-8") as arquivo:
            arquivo.write(os.path.relpath(unidade.fonte, RAIZ) + "\n")
        os.replace(temporario, guardado)
        return "conferida", None

    inicio = time.monotonic()
    contagem = {"cache": 0, "conferida": 0, "achados": 0}
    try:
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as executor:
            for situacao, achados in executor.map(conferir, unidades):
                contagem[situacao] += 1
                if achados:
                    print(achados, flush=True)
    except RuntimeError as erro:
        print(erro, file=sys.stderr)
        return 1

    # Only the units of this build are kept: a removed source takes its entry along.
    os.makedirs(os.path.dirname(arquivo_previas), exist_ok=True)
    with open(arquivo_previas + ".tmp", "w", encoding="utf-8") as arquivo:
        json.dump({u.id: previas[u.id] for u in unidades}, arquivo)
    os.replace(arquivo_previas + ".tmp", arquivo_previas)

    print(
        f"clang-tidy: {len(unidades)} unidades, {contagem['cache']} do cache, "
        f"{contagem['conferida'] + contagem['achados']} conferidas agora, "
        f"{contagem['achados']} com achados ({time.monotonic() - inicio:.0f} s)"
    )
    return 1 if contagem["achados"] else 0


if __name__ == "__main__":
    sys.exit(main())
