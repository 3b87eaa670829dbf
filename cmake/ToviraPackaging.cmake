# What a shop installs: the package "tovira" (the till, tovira-call, the desktop entry, icon and
# AppStream metadata) and "tovira-training" (the local back office and the three device simulators
# as systemd user services, with a launcher of the real till on them). Built by
# `cmake --build --preset release --target package`.
include(GNUInstallDirs)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(installed_programs tovira tovira-call tovira-backoffice tovira-printer tovira-posterminal tovira-acquiring-host)
# Everything they link is a system library: no run path to write into the installed files.
set_target_properties(${installed_programs} PROPERTIES INSTALL_RPATH "")

install(TARGETS tovira tovira-call RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT till)
install(FILES ${packaging}/tovira.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT till)
install(FILES ${packaging}/tovira.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT till)
configure_file(${packaging}/ua.tovira.till.metainfo.xml ${CMAKE_BINARY_DIR}/packaging/ua.tovira.till.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/ua.tovira.till.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT till)
install(FILES ${packaging}/README.Debian DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT till)
# A counter's start: full screen, again after a crash; the autostart entry is the shop's to enable.
install(PROGRAMS ${packaging}/tovira-kiosk DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT till)
install(FILES ${packaging}/tovira-kiosk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/tovira/autostart COMPONENT till)
# The sign-in heading's font, which scripts/install-fonts fetched (SIL Open Font License).
install(FILES ${PROJECT_SOURCE_DIR}/.cache/fonts/node_modules/@expo-google-fonts/nunito/700Bold/Nunito_700Bold.ttf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tovira/fonts COMPONENT till)

install(TARGETS tovira-backoffice tovira-printer tovira-posterminal tovira-acquiring-host
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT training)
install(PROGRAMS ${packaging}/training/tovira-training DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT training)
install(FILES ${packaging}/training/tovira-training.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT training)
install(FILES ${packaging}/training/training.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/tovira-training
        COMPONENT training)
file(GLOB training_units ${packaging}/training/*.service ${packaging}/training/*.target)
install(FILES ${training_units} DESTINATION lib/systemd/user COMPONENT training)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovira)
set(CPACK_PACKAGE_VENDOR "Tovira")
set(CPACK_PACKAGE_CONTACT "Tovira <support@tovira.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL till training)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_TILL_PACKAGE_NAME tovira)
set(CPACK_DEBIAN_TILL_DESCRIPTION
    "Cashier's till of a cloud cash register\n Rings up sales, takes cash and card payments on the bank's POS terminal,\n prints receipts, runs the shift and refunds the day's checks; the shop's back\n office fiscalises. A USB receipt printer (/dev/usb/lp*) belongs to the group\n lp: add the cashier's user to it (see /usr/share/doc/tovira/README.Debian).")
# The views need these QML modules at run time; no library links them, so shlibdeps cannot see them.
set(CPACK_DEBIAN_TILL_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qml6-module-qtquick-shapes, qml6-module-qtqml, qml6-module-qtqml-models")
set(CPACK_DEBIAN_TRAINING_PACKAGE_NAME tovira-training)
set(CPACK_DEBIAN_TRAINING_PACKAGE_DEPENDS "tovira (= ${PROJECT_VERSION}), libqt6sql6-sqlite, systemd")
set(CPACK_DEBIAN_TRAINING_DESCRIPTION
    "Training back office and device simulators for the Tovira till\n A local back office, a simulated receipt printer, card terminal and acquiring\n apps' host as systemd user services, and \"Tovira training\": the real till\n screens on them, with data of their own, so a new cashier trains without\n touching the shop's real back office.")
set(CPACK_DEBIAN_TILL_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_TRAINING_PACKAGE_SECTION misc)
include(CPack)
