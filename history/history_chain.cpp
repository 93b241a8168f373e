/*
 * Derives the chain key from the history key and ties each record to the one before it. Link
 * numbers a record, has ChainOf hash its text together with the previous link, and writes the
 * result back, so records have to be linked one after another, in chain order.
 */
#include "history/history_chain.h"

#include <QUuid>

namespace corvel {

QByteArray ChainKey(const QByteArray& historyKey) {
  return QMessageAuthenticationCode::hash(QByteArrayLiteral("corvel-chain"), historyKey,
                                          QCryptographicHash::Sha256);
}

QString KeyCheckValue(const QByteArray& chainKey) {
  return QString::fromLatin1(QMessageAuthenticationCode::hash(QByteArrayLiteral("corvel-key-check"),
                                                              chainKey, QCryptographicHash::Sha256)
                                 .toHex());
}

ChainLinker::ChainLinker(const QByteArray& chainKey) : code(QCryptographicHash::Sha256, chainKey) {}

// The reset drops the previous message but keeps the key, so one object can serve record after
// record.
QByteArray ChainLinker::ChainOf(const QByteArray& text, const QByteArray& previous) {
  code.reset();
  code.addData(text);
  code.addData(previous);
  return code.result().toHex();
}

void SetLink(HistoryRecord& record, const ChainLink& link) {
  record.insert(QStringLiteral("chain_id"), QString::fromStdString(link.chainId));
  record.insert(QStringLiteral("seq"), static_cast<qint64>(link.seq));
  record.insert(QStringLiteral("chain"), QString::fromStdString(link.chain));
}

ChainLink ChainLinker::Link(HistoryRecord& record, const std::optional<ChainLink>& head) {
  ChainLink link;
  link.chainId =
      head ? head->chainId : QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  // After a head with seq 7 the record gets seq 8 and the same chain_id; without a head it gets
  // seq 1 and a new UUID.
  link.seq = head ? head->seq + 1 : 1;
  SetLink(record, link);  // chain_id and seq are part of what the chain covers
  const QByteArray previous = head ? QByteArray::fromStdString(head->chain) : QByteArray();
  link.chain = ChainOf(ChainedText(HistoryRowOf(record)), previous).toStdString();
  SetLink(record, link);
  return link;
}

}  // namespace corvel
