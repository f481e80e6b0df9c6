/*
 * Checks a chosen firmware path and builds the firmware messages shown to the user. Each message
 * is Portuguese text put together from fixed phrases and the caller's path, address or echo text.
 */
#include "FirmwareChecks.h"

#include <QFileInfo>

namespace vorlane {

bool firmwareFileExists(const QString &path)
{
    // An empty path fails at once, before QFileInfo looks at the file system.
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

namespace FirmwareText {

QString invalidAddress()
{
    return QStringLiteral("Endereço IP Inválido.");
}

QString missingFile(const QString &path)
{
    // The path is appended as given, with no quoting.
    return QStringLiteral("Não existe ") + path;
}

QString unreachable(const QString &echoTarget, const QString &echoStatusText)
{
    const QString lineBreak = QStringLiteral("\r\n");
    return QStringLiteral("O destino: ") + echoTarget + QStringLiteral(" não pode ser alcançado.") +
           lineBreak +
           QStringLiteral("Por favor verifique se o Vorlane se encontra na mesma subrede do PC!") +
           lineBreak + lineBreak + QString(51, QLatin1Char('-')) + lineBreak +
           QStringLiteral("Mensagem de resposta do Ping: ") + echoStatusText;
}

QString fileTooLarge(const QString &path)
{
    // The byte count in the text is MaxFirmwareLength written out, and must change with it.
    return QStringLiteral("O arquivo ") + path +
           QStringLiteral(" é grande demais: um firmware pode ter no máximo 4294967295 bytes.");
}

QString directRequestRefused(const QString &directAddress)
{
    return QStringLiteral("O Vorlane em ") + directAddress +
           QStringLiteral(" não aceitou o pedido de atualização de firmware na porta TCP 1461.");
}

} // namespace FirmwareText

} // namespace vorlane
