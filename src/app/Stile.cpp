/*
 * Replaces the style's icons for the two toolbar extension buttons with icons that resolve lazily.
 * TStileQuendra passes every other standard icon to QProxyStyle. For those two it wraps the base
 * style, the pixmap id and the widget in a TIconaDifferita. Each engine method goes through Letta,
 * which asks the style once and keeps the answer.
 */
#include "app/Stile.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

// An icon that asks its style for the real one the first time anything needs it.
class TIconaDifferita : public QIconEngine {
public:
    // With QPointer, a style or widget destroyed before the first read becomes null: Letta then
    // keeps an empty icon rather than using a dangling pointer.
    TIconaDifferita(QPointer<QStyle> stile, QStyle::StandardPixmap icona, QPointer<QWidget> widget)
        : stile_(std::move(stile)), icona_(icona), widget_(std::move(widget)) {}

    void paint(QPainter* pittore, const QRect& rettangolo, QIcon::Mode modo,
               QIcon::State stato) override {
        Letta().paint(pittore, rettangolo, Qt::AlignCenter, modo, stato);
    }
    QSize actualSize(const QSize& misura, QIcon::Mode modo, QIcon::State stato) override {
        return Letta().actualSize(misura, modo, stato);
    }
    QPixmap pixmap(const QSize& misura, QIcon::Mode modo, QIcon::State stato) override {
        return Letta().pixmap(misura, modo, stato);
    }
    QPixmap scaledPixmap(const QSize& misura, QIcon::Mode modo, QIcon::State stato,
                         qreal scala) override {
        // The scale goes to the QIcon::pixmap overload that takes a device pixel ratio.
        return Letta().pixmap(misura, scala, modo, stato);
    }
    QList<QSize> availableSizes(QIcon::Mode modo, QIcon::State stato) override {
        return Letta().availableSizes(modo, stato);
    }
    bool isNull() override { return Letta().isNull(); }
    // The copy carries letta_ and vera_, so a clone made after the first read does not ask the
    // style again.
    QIconEngine* clone() const override { return new TIconaDifferita(*this); }
    QString key() const override { return QStringLiteral("TIconaDifferita"); }

private:
    const QIcon& Letta() {
        if (!letta_) {
            // Set before the call, so a style that answers with a null icon is still asked only
            // once.
            letta_ = true;
            if (stile_)
                vera_ = stile_->standardIcon(icona_, nullptr, widget_.data());
        }
        return vera_;
    }

    QPointer<QStyle> stile_;
    QStyle::StandardPixmap icona_;
    QPointer<QWidget> widget_;
    bool letta_ = false;
    QIcon vera_;
};

} // namespace

TStileQuendra::TStileQuendra(const QString& base) : QProxyStyle(base) {}

QIcon TStileQuendra::standardIcon(StandardPixmap icona, const QStyleOption* opzione,
                                  const QWidget* widget) const {
    if (icona != SP_ToolBarHorizontalExtensionButton && icona != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icona, opzione, widget);
    // The style keeps no hold on the widget: the icon only reads it.
    return QIcon(new TIconaDifferita(baseStyle(), icona, const_cast<QWidget*>(widget)));
}
