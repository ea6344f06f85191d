# The program's QML files, relative to this folder; each lands at qrc:/<path>.
set(DRAVIN_QML_FILES
    main.qml
)
