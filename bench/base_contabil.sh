#!/usr/bin/env bash
# Makes a city hall's accounting database with Firebird's embedded engine and backs it up with
# gbak, as the clerks' backups are made:
#   base_contabil.sh PASTA LANCAMENTOS   writes PASTA/contabil.fbk (PASTA/contabil.fdb is removed)
# Entries have dates over ten years, budget account codes, amounts, suppliers with CNPJs and
# descriptions drawn from a Portuguese vocabulary; RAND() makes them, so no two runs are alike,
# but their make-up (and how well they compress) is.
set -euo pipefail

[ $# -eq 2 ] || { echo "uso: base_contabil.sh PASTA LANCAMENTOS" >&2; exit 2; }
pasta="$(cd "$1" && pwd)"
lancamentos=$2
banco="$pasta/contabil.fdb"
rm -f "$banco" "$pasta/contabil.fbk"

# Words of the descriptions and of the suppliers' names.
readonly PALAVRAS=(pagamento empenho liquidação fornecimento material consumo expediente serviços
  manutenção veículos combustível merenda escolar medicamentos obras pavimentação iluminação
  pública limpeza urbana coleta resíduos sólidos aquisição equipamentos informática locação
  imóvel diárias servidores transporte escolar reforma unidade básica saúde convênio repasse
  câmara municipal secretaria educação assistência social folha encargos patronais INSS FGTS
  parcela referente exercício processo licitatório pregão eletrônico dispensa contrato aditivo
  nota fiscal competência janeiro fevereiro março abril maio junho julho agosto setembro outubro
  novembro dezembro)
readonly EMPRESAS=(Comercial Distribuidora Construtora Transportadora Papelaria Auto Posto
  Farmácia Engenharia Serviços Alimentos Informática Materiais Elétrica Hidráulica)
readonly SUFIXOS=(Ltda ME EPP "S/A" Eireli)

valores() {
  local -n lista=$1
  local i
  for i in "${!lista[@]}"; do
    printf "INSERT INTO %s VALUES (%d, '%s');\n" "$2" "$i" "${lista[$i]}"
  done
}

isql-fb -q -b <<SQL
SET SQL DIALECT 3;
CREATE DATABASE '$banco' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;
CREATE TABLE PALAVRA (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(40));
CREATE TABLE EMPRESA (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(40));
CREATE TABLE SUFIXO (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(40));
CREATE TABLE FORNECEDOR (ID INTEGER NOT NULL PRIMARY KEY, CNPJ CHAR(18) NOT NULL,
  RAZAO_SOCIAL VARCHAR(120) NOT NULL);
CREATE TABLE HISTORICO (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(200) NOT NULL);
CREATE TABLE CONTA (CODIGO VARCHAR(20) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(120) NOT NULL);
CREATE TABLE LANCAMENTO (ID INTEGER NOT NULL PRIMARY KEY, DATA DATE NOT NULL,
  CONTA VARCHAR(20) NOT NULL REFERENCES CONTA, FORNECEDOR INTEGER REFERENCES FORNECEDOR,
  VALOR NUMERIC(15,2) NOT NULL, HISTORICO VARCHAR(250) NOT NULL);
CREATE INDEX LANCAMENTO_DATA ON LANCAMENTO (DATA);
COMMIT;
$(valores PALAVRAS PALAVRA)
$(valores EMPRESAS EMPRESA)
$(valores SUFIXOS SUFIXO)
COMMIT;
SET TERM ^;
CREATE PROCEDURE SORTEIO (TABELA VARCHAR(10), TAMANHO INTEGER, QUANTAS INTEGER)
  RETURNS (TEXTO VARCHAR(250)) AS
DECLARE N INTEGER;
DECLARE P VARCHAR(40);
BEGIN
  TEXTO = '';
  WHILE (QUANTAS > 0) DO BEGIN
    N = CAST(FLOOR(RAND() * TAMANHO) AS INTEGER);
    IF (TABELA = 'PALAVRA') THEN SELECT TEXTO FROM PALAVRA WHERE ID = :N INTO :P;
    ELSE IF (TABELA = 'EMPRESA') THEN SELECT TEXTO FROM EMPRESA WHERE ID = :N INTO :P;
    ELSE SELECT TEXTO FROM SUFIXO WHERE ID = :N INTO :P;
    TEXTO = TRIM(TEXTO || ' ' || P);
    QUANTAS = QUANTAS - 1;
  END
  SUSPEND;
END^
-- Descriptions come from a pool, as a clerk's entries repeat their wording; the invoice and
-- process numbers make each one its own.
EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
DECLARE T VARCHAR(250);
DECLARE S VARCHAR(250);
DECLARE C INTEGER;
DECLARE CONTAS INTEGER = 400;
DECLARE FORNECEDORES INTEGER = 2000;
DECLARE HISTORICOS INTEGER = 20000;
BEGIN
  WHILE (I < :CONTAS) DO BEGIN
    SELECT TEXTO FROM SORTEIO('PALAVRA', ${#PALAVRAS[@]}, 3 + CAST(FLOOR(RAND() * 4) AS INTEGER))
      INTO :T;
    INSERT INTO CONTA VALUES ('3.3.90.' || LPAD(MOD(:I, 100), 2, '0') || '.' ||
      LPAD(:I / 100, 2, '0'), UPPER(LEFT(:T, 1)) || SUBSTRING(:T FROM 2));
    I = I + 1;
  END
  I = 0;
  WHILE (I < :FORNECEDORES) DO BEGIN
    SELECT TEXTO FROM SORTEIO('EMPRESA', ${#EMPRESAS[@]}, 1) INTO :T;
    SELECT TEXTO FROM SORTEIO('SUFIXO', ${#SUFIXOS[@]}, 1) INTO :S;
    INSERT INTO FORNECEDOR VALUES (:I,
      LPAD(CAST(FLOOR(RAND() * 100) AS INTEGER), 2, '0') || '.' ||
      LPAD(CAST(FLOOR(RAND() * 1000) AS INTEGER), 3, '0') || '.' ||
      LPAD(CAST(FLOOR(RAND() * 1000) AS INTEGER), 3, '0') || '/0001-' ||
      LPAD(CAST(FLOOR(RAND() * 100) AS INTEGER), 2, '0'),
      :T || ' ' || (SELECT TEXTO FROM SORTEIO('PALAVRA', ${#PALAVRAS[@]}, 2)) || ' ' || :S);
    I = I + 1;
  END
  I = 0;
  WHILE (I < :HISTORICOS) DO BEGIN
    SELECT TEXTO FROM SORTEIO('PALAVRA', ${#PALAVRAS[@]}, 6 + CAST(FLOOR(RAND() * 8) AS INTEGER))
      INTO :T;
    INSERT INTO HISTORICO VALUES (:I, UPPER(LEFT(:T, 1)) || SUBSTRING(:T FROM 2));
    I = I + 1;
  END
  I = 0;
  WHILE (I < $lancamentos) DO BEGIN
    C = CAST(FLOOR(RAND() * :HISTORICOS) AS INTEGER);
    SELECT TEXTO FROM HISTORICO WHERE ID = :C INTO :T;
    C = CAST(FLOOR(RAND() * :CONTAS) AS INTEGER);
    INSERT INTO LANCAMENTO VALUES (:I,
      DATEADD(CAST(FLOOR(RAND() * 3650) AS INTEGER) DAY TO DATE '2016-01-01'),
      '3.3.90.' || LPAD(MOD(:C, 100), 2, '0') || '.' || LPAD(:C / 100, 2, '0'),
      CAST(FLOOR(RAND() * :FORNECEDORES) AS INTEGER),
      CAST(RAND() * RAND() * 250000 AS NUMERIC(15,2)),
      :T || ', NF ' || CAST(FLOOR(RAND() * 1000000) AS INTEGER) || ', processo ' ||
        (2016 + CAST(FLOOR(RAND() * 10) AS INTEGER)) || '/' || CAST(FLOOR(RAND() * 5000) AS INTEGER));
    I = I + 1;
  END
END^
SET TERM ;^
COMMIT;
SQL
gbak -b -g -user SYSDBA "$banco" "$pasta/contabil.fbk"
rm -f "$banco"
