# The libraries' test programs the Windows build makes and runs under Wine, each with the GoogleTest
# filter of its tests that need no server (the servers and stand-ins run on Linux only).
# A program left out here is not built for Windows: the storage contract's suite and the window's
# tests wait through Qt Test, which the Windows Qt does not have.
# Under Wine, QFile::permissions reports every file open to everyone, whatever its access list
# says (with Qt's NTFS lookup on as well): the owner-only list is checked by windows_plataforma.
set(TMK_WINE_FILTRO_teste_settings
    "*-ArquivoConfiguracao.SecoesIdaEVoltaComArquivoSoDoDono:ArquivoIni.SomenteDonoDeixaOArquivoSoParaODono")
# The scheduler's tests run POSIX stand-ins of the system's tools.
set(TMK_WINE_FILTRO_teste_support "*-Agendador*")
set(TMK_WINE_FILTRO_teste_net "*")
set(TMK_WINE_FILTRO_teste_deployment "*")
set(TMK_WINE_FILTRO_teste_respostas_nuvem "*")
set(TMK_WINE_FILTRO_teste_identity
    "Catalogo.*:FormataNomeCidade.*:Conexao.*:Descoberta.*:Variantes.*:BancoFabrica.*:BancoSqlServer.*:BancoFalhaCliente.*")
set(TMK_WINE_FILTRO_teste_transfer "*TesteLIST*:*TesteListagem*:*TesteMLSD*:LinkDownload.*:*ArquivoBackup*")
set(TMK_WINE_FILTRO_teste_share
    "*ReescreverHost*:*RespostaEncurtador*:*MensagemCompartilhamento*:*TesteListaValida*:*TesteListaInvalida*:TestePortaEfetiva.*:TesteImplantacaoEmail.*:TesteMensagemMIME.*")
set(TMK_TESTES_WINE teste_settings teste_support teste_net teste_deployment teste_respostas_nuvem
                    teste_identity teste_transfer teste_share)
