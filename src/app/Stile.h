#pragma once

#include <QProxyStyle>

// The program's style: the platform's own, with the icons a window builds without showing
// them read only when first drawn. The menu bar's extension button is such a one: reading
// its image loads every image-format plugin, which the start never needs.
class TStileQuendra : public QProxyStyle {
public:
    explicit TStileQuendra(const QString& base);
    QIcon standardIcon(StandardPixmap icona, const QStyleOption* opzione = nullptr,
                       const QWidget* widget = nullptr) const override;
};
