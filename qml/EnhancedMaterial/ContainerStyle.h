#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace EnhancedMaterial {

// The two looks of a field's container, read by the fields as `containerStyle`
// (QML: ContainerStyle.Filled, ContainerStyle.Outlined).
namespace ContainerStyle {
Q_NAMESPACE
QML_ELEMENT
QML_UNCREATABLE("ContainerStyle only holds the container styles")
enum Style {
    Filled = 0,
    Outlined = 1,
};
Q_ENUM_NS(Style)
} // namespace ContainerStyle

} // namespace EnhancedMaterial
