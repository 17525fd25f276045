// Every QtWidgets header includes this one first. The libraries without windows (ornivex_engine,
// ornivex_app, ornivex_grabber, ornivex_services) find this file before Qt's, so a widget header stops
// their build here; windows belong in src/ui.
#error "widget header outside src/ui: the libraries without windows must not include QtWidgets"
