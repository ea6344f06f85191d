#pragma once

#include <QObject>

// The native part of the QML module "EnhancedMaterial" 1.0.
namespace EnhancedMaterial {

// Registers the module's native types (MaterialTextContainer, ContainerStyle and those that
// later components add). Call once per process, before the first engine loads a page.
void registerQmlTypes();

// The two looks of a field's container, read by the fields as `containerStyle`
// (QML: ContainerStyle.Filled, ContainerStyle.Outlined).
namespace ContainerStyle {
Q_NAMESPACE
enum Style {
    Filled = 0,
    Outlined = 1,
};
Q_ENUM_NS(Style)
} // namespace ContainerStyle

} // namespace EnhancedMaterial
