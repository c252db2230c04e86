#pragma once

#include <QUrl>

// The base URIs of the provisioning service's sign-in server and API server (build settings
// VELUMI_AUTH_URI and VELUMI_API_URI), parsed once when first used.
const QUrl& authUri();
const QUrl& apiUri();
