# Deployment settings, compiled into toviraSettings.h. A settings file named by the
# TOVIRA_SETTINGS environment variable overrides them at run time (same key names).
set(TOVIRA_API_BASE "https://api.tovira.example" CACHE STRING "Back-office API base address")
set(TOVIRA_CABINET_URL "https://my.tovira.example" CACHE STRING "Web cabinet address")
set(TOVIRA_IMAGE_HOST "https://img.tovira.example" CACHE STRING "Product image host")
set(TOVIRA_STOCK_BASE "https://stock.tovira.example" CACHE STRING "Stock service base address")
set(TOVIRA_CHAT_HOST "https://api.whatsapp.com" CACHE STRING "Messenger click-to-chat host")
# Demo values only: a real deployment sets its own secret through the settings file.
set(TOVIRA_SECRET "demo0secret0for0local0office00" CACHE STRING "Request signing secret")
set(TOVIRA_DEMO_EMAIL "demo@tovira.shop" CACHE STRING "Demo account e-mail")
set(TOVIRA_DEMO_PASSWORD "1234" CACHE STRING "Demo account password")
set(TOVIRA_RECEIPT_FOOTER "tovira.example" CACHE STRING "Address printed at the foot of receipts")
set(TOVIRA_TERMINAL_HOST "192.168.0.222" CACHE STRING "POS terminal address")
set(TOVIRA_TERMINAL_PORT "2000" CACHE STRING "POS terminal port")
set(TOVIRA_BRIDGE_PORT "5004" CACHE STRING "Local WebSocket bridge port")
# Browser pages may open the bridge only from these origins (comma-separated); programs that send
# no Origin header are always let in.
set(TOVIRA_BRIDGE_ORIGINS "" CACHE STRING "Browser origins allowed on the local WebSocket bridge")
set(TOVIRA_TERMINAL_APP_SOCKET "tovira-terminal-app" CACHE STRING
    "Local socket of the host process that starts the acquiring apps")
set(TOVIRA_STOCK_TIMEOUT_MS "10000" CACHE STRING "Stock service time limit")
# Back-office writes (a sale, a shift, a new customer) get one limit on the whole request; reads, whose
# answers may be large, are given up only when no byte has moved for the idle limit.
set(TOVIRA_REQUEST_TIMEOUT_MS "60000" CACHE STRING "Back-office write time limit")
set(TOVIRA_TRANSFER_IDLE_MS "30000" CACHE STRING "Back-office read idle limit")
# Empty: no receipt printer. Otherwise tcp://host:port, a device path such as /dev/usb/lp0, or file:/path.
set(TOVIRA_PRINTER "" CACHE STRING "Receipt printer")
set(TOVIRA_PRINTER_PROFILE "epson-80" CACHE STRING "Receipt printer profile (paper width, code page)")
# A cash drawer on the printer's drawer port: "on" or "off"; the pin it hangs on, 2 or 5.
set(TOVIRA_CASH_DRAWER "off" CACHE STRING "Cash drawer behind the receipt printer (on/off)")
set(TOVIRA_CASH_DRAWER_PIN "2" CACHE STRING "Drawer port pin of the cash drawer (2 or 5)")

configure_file(${CMAKE_CURRENT_LIST_DIR}/toviraSettings.h.in
               ${CMAKE_BINARY_DIR}/generated/toviraSettings.h @ONLY)
