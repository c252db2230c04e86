<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AccountPageView</name>
    <message>
        <source>My Account</source>
        <translation>Mein Account</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Connection error</source>
        <translation>Verbindungsfehler</translation>
    </message>
    <message>
        <source>Your session expired please log in again to continue</source>
        <translation>Ihre Sitzung ist abgelaufen. Bitte erneut anmelden.</translation>
    </message>
    <message>
        <source>We couldn&apos;t reach our server. Please check your internet connection and try again</source>
        <translation>Wir konnten unseren Server nicht erreichen. Bitte prüfen Sie die Internetverbindung.</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again later or try restarting your device</source>
        <translation>Etwas lief schief. Bitte später erneut versuchen oder das Gerät neu starten.</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Logo of your organisation</source>
        <translation>Logo Ihrer Organisation</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Wird geladen</translation>
    </message>
    <message>
        <source>Account restricted</source>
        <translation>Account gesperrt</translation>
    </message>
    <message>
        <source>Account active</source>
        <translation>Account aktiv</translation>
    </message>
    <message>
        <source>Profile count</source>
        <translation>Profilanzahl</translation>
    </message>
</context>
<context>
    <name>BusyProgress</name>
    <message>
        <source>Working on the profile</source>
        <translation>Profil wird bearbeitet</translation>
    </message>
</context>
<context>
    <name>CaptionBar</name>
    <message>
        <source>Dark mode</source>
        <translation>Dark mode</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Please confirm</source>
        <translation>Bitte bestätigen</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Something went wrong</source>
        <translation>Etwas lief schief</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm close</source>
        <translation>Anwendung schließen</translation>
    </message>
    <message>
        <source>Are you sure you want to close this window?</source>
        <translation>Möchten Sie die Anwendung schließen?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Authentication error</source>
        <translation>Authentifizierungsfehler</translation>
    </message>
</context>
<context>
    <name>ExpiryReminder</name>
    <message>
        <source>Your eduroam profile has expired</source>
        <translation>Ihr eduroam-Profil ist abgelaufen</translation>
    </message>
    <message>
        <source>Your eduroam profile expires today</source>
        <translation>Ihr eduroam-Profil läuft heute ab</translation>
    </message>
    <message>
        <source>Your eduroam profile expires tomorrow</source>
        <translation>Ihr eduroam-Profil läuft morgen ab</translation>
    </message>
    <message numerus="yes">
        <source>Your eduroam profile expires in %n days</source>
        <translation>
            <numerusform>Ihr eduroam-Profil läuft in %n Tag ab</numerusform>
            <numerusform>Ihr eduroam-Profil läuft in %n Tagen ab</numerusform>
        </translation>
    </message>
    <message>
        <source>It is valid until %1. Renew it now to stay connected to eduroam.</source>
        <translation>Es ist gültig bis zum %1. Erneuern Sie es jetzt, um mit eduroam verbunden zu bleiben.</translation>
    </message>
    <message>
        <source>It expired on %1. Renew it to connect to eduroam again.</source>
        <translation>Es ist am %1 abgelaufen. Erneuern Sie es, um sich wieder mit eduroam zu verbinden.</translation>
    </message>
    <message>
        <source>Renew now</source>
        <translation>Jetzt erneuern</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Connection error</source>
        <translation>Verbindungsfehler</translation>
    </message>
    <message>
        <source>Your session expired please log in again to continue</source>
        <translation>Ihre Sitzung ist abgelaufen. Bitte erneut anmelden.</translation>
    </message>
    <message>
        <source>We couldn&apos;t reach our server. Please check your internet connection and try again</source>
        <translation>Wir konnten unseren Server nicht erreichen. Bitte prüfen Sie die Internetverbindung.</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again later or try restarting your device</source>
        <translation>Etwas lief schief. Bitte später erneut versuchen oder das Gerät neu starten.</translation>
    </message>
</context>
<context>
    <name>HomePageView</name>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Other velumi profiles</source>
        <translation>Andere velumi Profile</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Not refreshed: this is the last known state.</source>
        <translation>Nicht aktualisiert: Dies ist der zuletzt bekannte Stand.</translation>
    </message>
</context>
<context>
    <name>KeyringFailure</name>
    <message>
        <source>The keyring could not be used. Please unlock your keyring (or install a Secret Service such as GNOME Keyring) and try again.</source>
        <translation>Der Schlüsselbund konnte nicht verwendet werden. Bitte entsperren Sie den Schlüsselbund (oder installieren Sie einen Secret Service wie GNOME Keyring) und versuchen Sie es erneut.</translation>
    </message>
</context>
<context>
    <name>LandingPage</name>
    <message>
        <source>We were unable to start the authentication process because a dependency is missing. Please make sure all dependencies are installed during the installation or install them manually</source>
        <translation>Der Authentifizierungsprozess konnte nicht gestartet werden, da eine Abhängigkeit fehlt. Bitte stellen Sie sicher, dass alle Abhängigkeiten während des Installationsprozesses installiert wurden oder installieren Sie die Abhängigkeit manuell.</translation>
    </message>
</context>
<context>
    <name>LandingPageView</name>
    <message>
        <source>velumi logo</source>
        <translation>velumi-Logo</translation>
    </message>
    <message>
        <source>Please authenticate to continue</source>
        <translation>Bitte authentifizieren um velumi zu nutzen</translation>
    </message>
    <message>
        <source>Restoring the session</source>
        <translation>Sitzung wird wiederhergestellt</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Sign in with your web browser</source>
        <translation>Mit dem Webbrowser anmelden</translation>
    </message>
    <message>
        <source>Waiting for the web browser</source>
        <translation>Warten auf den Webbrowser</translation>
    </message>
    <message>
        <source>Continue the sign-in in your web browser</source>
        <translation>Setzen Sie die Anmeldung in Ihrem Webbrowser fort</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Your web browser could not be opened. Open this address in a web browser to sign in:</source>
        <translation>Ihr Webbrowser konnte nicht geöffnet werden. Öffnen Sie diese Adresse in einem Webbrowser, um sich anzumelden:</translation>
    </message>
    <message>
        <source>Sign-in address</source>
        <translation>Anmeldeadresse</translation>
    </message>
    <message>
        <source>Copy link</source>
        <translation>Link kopieren</translation>
    </message>
</context>
<context>
    <name>NamedProfileState</name>
    <message>
        <source>We couldn&apos;t rename the profle. Please check if you left the profile name empty or try again later</source>
        <translation>Wir konnten das Profil nicht umbenennen. Bitte die Internetverbindng oder den Profilnamen überprüfen</translation>
    </message>
    <message>
        <source>Please enter a name for the profile.</source>
        <translation>Bitte geben Sie einen Namen für das Profil ein.</translation>
    </message>
</context>
<context>
    <name>NavigationPane</name>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>My Account</source>
        <translation>Mein Account</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Open navigation</source>
        <translation>Navigation öffnen</translation>
    </message>
</context>
<context>
    <name>ProfileCard</name>
    <message>
        <source>This profile is no longer valid</source>
        <translation>Dieses Profile ist nicht mehr gültig</translation>
    </message>
    <message>
        <source>You are about to install an velumi access profile. This will remove other eduroam configurations.</source>
        <translation>Sie sind im Begriff ein neues velumi Profil zu installieren. Alte eduroam konfigurationen werden u. U. entfernt.</translation>
    </message>
    <message>
        <source>You might need to restart your PC for the changes to take effect.</source>
        <translation>Möglicherweise müssen Sie Ihren PC neu starten, damit die Änderungen wirksam werden.</translation>
    </message>
    <message>
        <source>Devices using this profile will lose connection to eduroam.</source>
        <translation>Geräte die dieses Profil verwenden, verlieren die Verbindung zu eduroam.</translation>
    </message>
    <message>
        <source>This computer&apos;s date and time are wrong: the profile only becomes valid on %1. Please set the correct date and time.</source>
        <translation>Datum und Uhrzeit dieses Computers sind falsch: Das Profil wird erst am %1 gültig. Bitte stellen Sie Datum und Uhrzeit richtig ein.</translation>
    </message>
    <message>
        <source>Checking your account…</source>
        <translation>Ihr Account wird geprüft…</translation>
    </message>
    <message>
        <source>Requesting a new profile…</source>
        <translation>Ein neues Profil wird angefordert…</translation>
    </message>
    <message>
        <source>Setting up eduroam on this computer…</source>
        <translation>eduroam wird auf diesem Computer eingerichtet…</translation>
    </message>
    <message>
        <source>Revoking the previous profile…</source>
        <translation>Das bisherige Profil wird widerrufen…</translation>
    </message>
    <message>
        <source>Revoking the profile…</source>
        <translation>Das Profil wird widerrufen…</translation>
    </message>
    <message>
        <source>eduroam is set up. This computer now connects to eduroam by itself whenever it is in range; this app does not need to stay open.</source>
        <translation>eduroam ist eingerichtet. Dieser Computer verbindet sich jetzt von selbst mit eduroam, sobald es in Reichweite ist; diese App muss dafür nicht geöffnet bleiben.</translation>
    </message>
    <message>
        <source>Nothing was changed: this computer keeps its profile and its eduroam connection.</source>
        <translation>Es wurde nichts geändert: Dieser Computer behält sein Profil und seine eduroam Verbindung.</translation>
    </message>
    <message>
        <source>Your account holds the most profiles it may have, so the current profile must be revoked first to make room for the new one. Until the new profile is installed, this computer has no eduroam profile. Devices using the current profile will lose connection to eduroam.</source>
        <translation>Ihr Account hat die maximale Anzahl an Profilen erreicht. Deshalb muss das aktuelle Profil zuerst widerrufen werden, um Platz für das neue zu schaffen. Bis das neue Profil installiert ist, hat dieser Computer kein eduroam Profil. Geräte die das aktuelle Profil verwenden, verlieren die Verbindung zu eduroam.</translation>
    </message>
    <message>
        <source>A new profile will be installed on this computer and the current one revoked. Devices using the current profile will lose connection to eduroam.</source>
        <translation>Auf diesem Computer wird ein neues Profil installiert und das aktuelle widerrufen. Geräte die das aktuelle Profil verwenden, verlieren die Verbindung zu eduroam.</translation>
    </message>
    <message>
        <source>A new profile will be installed on this computer in place of the current one, which is no longer valid.</source>
        <translation>Auf diesem Computer wird ein neues Profil anstelle des aktuellen installiert, das nicht mehr gültig ist.</translation>
    </message>
    <message>
        <source>Request new</source>
        <translation>Neues anfordern</translation>
    </message>
    <message>
        <source>The new profile is stored, but eduroam could not be set up with it; the previous profile was not revoked. Press &quot;Reinstall&quot; to try again.</source>
        <translation>Das neue Profil ist gespeichert, aber eduroam konnte damit nicht eingerichtet werden; das bisherige Profil wurde nicht widerrufen. Drücken Sie &quot;Reinstallieren&quot;, um es erneut zu versuchen.</translation>
    </message>
    <message>
        <source>The new profile is installed and eduroam works with it, but the previous profile could not be revoked. It is listed under &quot;Other velumi profiles&quot;, where you can revoke it.</source>
        <translation>Das neue Profil ist installiert und eduroam funktioniert damit, aber das bisherige Profil konnte nicht widerrufen werden. Es steht unter &quot;Andere velumi Profile&quot;, wo Sie es widerrufen können.</translation>
    </message>
    <message>
        <source>The previous profile was revoked, so this computer has no eduroam profile now. Press &quot;Install new profile&quot; to get one once the problem is solved.</source>
        <translation>Das bisherige Profil wurde widerrufen, daher hat dieser Computer jetzt kein eduroam Profil. Drücken Sie &quot;Neues Profile installieren&quot;, um eines zu erhalten, sobald das Problem behoben ist.</translation>
    </message>
</context>
<context>
    <name>ProfileCardView</name>
    <message>
        <source>No profile installed</source>
        <translation>Kein Profil installiert</translation>
    </message>
    <message>
        <source>Install new profile</source>
        <translation>Neues Profile installieren</translation>
    </message>
    <message>
        <source>Valid</source>
        <translation>Gültig</translation>
    </message>
    <message>
        <source>Expired/Revoked</source>
        <translation>Abgelaufen/Widerrufen</translation>
    </message>
    <message>
        <source>Created on</source>
        <translation>Erstellt am</translation>
    </message>
    <message>
        <source>Valid until</source>
        <translation>Gültig bis</translation>
    </message>
    <message>
        <source>Serialnumber</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Request new</source>
        <translation>Neues anfordern</translation>
    </message>
    <message>
        <source>Reinstall</source>
        <translation>Reinstallieren</translation>
    </message>
    <message>
        <source>Revoke</source>
        <translation>Widerrufen</translation>
    </message>
    <message>
        <source>Not valid yet</source>
        <translation>Noch nicht gültig</translation>
    </message>
    <message>
        <source>Not set up on this computer</source>
        <translation>Auf diesem Computer nicht eingerichtet</translation>
    </message>
    <message>
        <source>Revoke %1</source>
        <translation>%1 widerrufen</translation>
    </message>
</context>
<context>
    <name>ProfileExpiry</name>
    <message>
        <source>Expires today</source>
        <translation>Läuft heute ab</translation>
    </message>
    <message>
        <source>Expires tomorrow</source>
        <translation>Läuft morgen ab</translation>
    </message>
    <message numerus="yes">
        <source>Expires in %n days</source>
        <translation>
            <numerusform>Läuft in %n Tag ab</numerusform>
            <numerusform>Läuft in %n Tagen ab</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProfileInstallStatus</name>
    <message>
        <source>Your account is restricted and can&apos;t generate new Profiles. Please contact your institutions admin for more info.</source>
        <translation>Ihr Account ist gesperrt. Sie können keine neuen Profile generieren. Bitte kontaktieren Sie ihren Administrator.</translation>
    </message>
    <message>
        <source>You have exceeded the maximum amount of profiles allowed for your account.</source>
        <translation>Sie haben die maximale Anzahl an Profilen erreicht.</translation>
    </message>
    <message>
        <source>Connection to the server failed. Please check your internet connection.</source>
        <translation>Verbindung zum Server fehlgeschlagen. Bitte prüfen Sie die Internetverbindung.</translation>
    </message>
    <message>
        <source>Your session expired please reauthenticate and try again.</source>
        <translation>Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>An unknown error occurred. Check your device for installed eduroam configurations. Check your internet connection.</source>
        <translation>Ein Fehler ist aufgetreten. Bitte entfernen Sie alle installierten eduroam Konfigurationen und prüfen Sie die Internetverbindung.</translation>
    </message>
    <message>
        <source>The server couldn&apos;t complete the request please try again later</source>
        <translation>Der Server konnte die Anfrage nicht bearbeiten. Bitte später erneut versuchen</translation>
    </message>
    <message>
        <source>NetworkManager on this computer is too old to check the name of the eduroam server. Please update your system and try again.</source>
        <translation>NetworkManager auf diesem Computer ist zu alt, um den Namen des eduroam-Servers zu prüfen. Bitte aktualisieren Sie Ihr System und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The server certificates of this profile cannot be used on this computer. Please contact your institutions admin.</source>
        <translation>Die Serverzertifikate dieses Profils können auf diesem Computer nicht verwendet werden. Bitte wenden Sie sich an die Administration Ihrer Einrichtung.</translation>
    </message>
</context>
<context>
    <name>ProfileNameRow</name>
    <message>
        <source>Profile name</source>
        <translation>Profilname</translation>
    </message>
    <message>
        <source>Renaming</source>
        <translation>Wird umbenannt</translation>
    </message>
    <message>
        <source>%1 of %2 characters</source>
        <translation>%1 von %2 Zeichen</translation>
    </message>
    <message>
        <source>Save the name of %1</source>
        <translation>Den Namen von %1 speichern</translation>
    </message>
    <message>
        <source>Rename %1</source>
        <translation>%1 umbenennen</translation>
    </message>
</context>
<context>
    <name>ProfileTile</name>
    <message>
        <source>Devices using this profile will lose connection to eduroam.</source>
        <translation>Geräte die dieses Profil verwenden, verlieren die Verbindung zu eduroam.</translation>
    </message>
</context>
<context>
    <name>ProfileTileView</name>
    <message>
        <source>Valid until</source>
        <translation>Gültig bis</translation>
    </message>
    <message>
        <source>More info</source>
        <translation>Mehr informationen</translation>
    </message>
    <message>
        <source>Created on</source>
        <translation>Erstellt am</translation>
    </message>
    <message>
        <source>Serialnumber</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Revoke</source>
        <translation>Widerrufen</translation>
    </message>
    <message>
        <source>Revoking the profile</source>
        <translation>Profil wird widerrufen</translation>
    </message>
    <message>
        <source>More info about %1</source>
        <translation>Mehr Informationen zu %1</translation>
    </message>
    <message>
        <source>Revoke %1</source>
        <translation>%1 widerrufen</translation>
    </message>
</context>
<context>
    <name>ProxyFault</name>
    <message>
        <source>The proxy server %1 could not be reached. Check the proxy settings.</source>
        <translation>Der Proxy-Server %1 ist nicht erreichbar. Bitte prüfen Sie die Proxy-Einstellungen.</translation>
    </message>
    <message>
        <source>The proxy server %1 did not accept the user name and password. Check the proxy settings.</source>
        <translation>Der Proxy-Server %1 hat den Benutzernamen und das Passwort nicht angenommen. Bitte prüfen Sie die Proxy-Einstellungen.</translation>
    </message>
    <message>
        <source>The proxy server %1 closed the connection. Check the proxy settings.</source>
        <translation>Der Proxy-Server %1 hat die Verbindung geschlossen. Bitte prüfen Sie die Proxy-Einstellungen.</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>A valid proxy address is required</source>
        <translation>Eine gültige Adresse ist erforderlich</translation>
    </message>
    <message>
        <source>A valid port is required</source>
        <translation>Ein gültiger Port ist erforderlich</translation>
    </message>
    <message>
        <source>Invalid value for port</source>
        <translation>Ungültiger Port</translation>
    </message>
    <message>
        <source>Please enter a username</source>
        <translation>Bitte einen Benutzernamen eingeben</translation>
    </message>
    <message>
        <source>Please enter a password</source>
        <translation>Bitte ein Password eingeben</translation>
    </message>
    <message>
        <source>The proxy settings could not be saved in the keyring.</source>
        <translation>Die Proxy-Einstellungen konnten nicht im Schlüsselbund gespeichert werden.</translation>
    </message>
    <message>
        <source>All application data and the configured eduroam profile will be deleted. This is not reversible.</source>
        <translation>Alle Anwendungsdaten und konfigurierten profile werden entfernt. Dies ist irreversibel.</translation>
    </message>
    <message>
        <source>The app data could not be deleted from the keyring.</source>
        <translation>Die Anwendungsdaten konnten nicht aus dem Schlüsselbund gelöscht werden.</translation>
    </message>
    <message>
        <source>Log file exported to</source>
        <translation>Log daten exportiert nach</translation>
    </message>
    <message>
        <source>The app data was deleted, but the eduroam connection could not be removed. Please remove it in the network settings.</source>
        <translation>Die Anwendungsdaten wurden gelöscht, aber die eduroam-Verbindung konnte nicht entfernt werden. Bitte entfernen Sie sie in den Netzwerkeinstellungen.</translation>
    </message>
    <message>
        <source>The log file could not be exported because no download folder was found.</source>
        <translation>Die Log Daten konnten nicht exportiert werden, da kein Download-Ordner gefunden wurde.</translation>
    </message>
    <message>
        <source>The log file could not be written to the folder %1.</source>
        <translation>Die Log Daten konnten nicht in den Ordner %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>Enter the address without &quot;http://&quot; or another scheme, e.g. proxy.example.org</source>
        <translation>Geben Sie die Adresse ohne &quot;http://&quot; oder ein anderes Schema ein, z. B. proxy.example.org</translation>
    </message>
    <message>
        <source>Enter the port in the field &quot;Port&quot;, not in the address</source>
        <translation>Geben Sie den Port im Feld &quot;Port&quot; ein, nicht in der Adresse</translation>
    </message>
    <message>
        <source>Enter the user name and password in their own fields, not in the address</source>
        <translation>Geben Sie Benutzername und Passwort in ihren eigenen Feldern ein, nicht in der Adresse</translation>
    </message>
    <message>
        <source>Enter a host name (e.g. proxy.example.org), an IPv4 address or an IPv6 address in brackets, without spaces or a path</source>
        <translation>Geben Sie einen Hostnamen (z. B. proxy.example.org), eine IPv4-Adresse oder eine IPv6-Adresse in eckigen Klammern ein, ohne Leerzeichen oder Pfad</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>The folder could not be opened. The log file is at %1</source>
        <translation>Der Ordner konnte nicht geöffnet werden. Die Log-Datei liegt unter %1</translation>
    </message>
</context>
<context>
    <name>SettingsPageView</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Reset this app</source>
        <translation>Die App zurücksetzen</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Use a proxy server</source>
        <translation>Einen Proxy nutzen</translation>
    </message>
    <message>
        <source>On</source>
        <translation>An</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Addresse</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Log daten</translation>
    </message>
    <message>
        <source>Export log file</source>
        <translation>Log daten exportieren</translation>
    </message>
    <message>
        <source>Remind me before my profile expires</source>
        <translation>Vor dem Ablauf meines Profils erinnern</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
</context>
<context>
    <name>SignInFailure</name>
    <message>
        <source>The sign-in was cancelled at your institution. Try again, or contact your institution&apos;s helpdesk if it keeps happening.</source>
        <translation>Die Anmeldung wurde bei Ihrer Einrichtung abgebrochen. Versuchen Sie es erneut oder wenden Sie sich an den Helpdesk Ihrer Einrichtung, wenn das wieder vorkommt.</translation>
    </message>
    <message>
        <source>The sign-in service refused the sign-in. Try again later, or contact your institution&apos;s helpdesk if it keeps happening.</source>
        <translation>Der Anmeldedienst hat die Anmeldung abgelehnt. Versuchen Sie es später erneut oder wenden Sie sich an den Helpdesk Ihrer Einrichtung, wenn das wieder vorkommt.</translation>
    </message>
    <message>
        <source>The sign-in could not be completed because the sign-in service answered unexpectedly. Please try again.</source>
        <translation>Die Anmeldung konnte nicht abgeschlossen werden, weil der Anmeldedienst unerwartet geantwortet hat. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The sign-in in the web browser was not completed within 10 minutes. Please sign in again.</source>
        <translation>Die Anmeldung im Webbrowser wurde nicht innerhalb von 10 Minuten abgeschlossen. Bitte melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>The sign-in failed. Please try again.</source>
        <translation>Die Anmeldung ist fehlgeschlagen. Bitte versuchen Sie es erneut.</translation>
    </message>
</context>
<context>
    <name>Skeleton</name>
    <message>
        <source>Loading</source>
        <translation>Wird geladen</translation>
    </message>
</context>
<context>
    <name>WebSignInWindow</name>
    <message>
        <source>Sign in to velumi</source>
        <translation>Bei velumi anmelden</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Closes the sign-in window without signing in</source>
        <translation>Schließt das Anmeldefenster ohne Anmeldung</translation>
    </message>
    <message>
        <source>Sign-in page</source>
        <translation>Anmeldeseite</translation>
    </message>
    <message>
        <source>Secure connection to %1</source>
        <translation>Sichere Verbindung zu %1</translation>
    </message>
    <message>
        <source>Connection to %1 is not secure</source>
        <translation>Die Verbindung zu %1 ist nicht sicher</translation>
    </message>
    <message>
        <source>Not secure</source>
        <translation>Nicht sicher</translation>
    </message>
    <message>
        <source>The sign-in page at %1 was refused because it does not use a secure connection (https).</source>
        <translation>Die Anmeldeseite auf %1 wurde abgelehnt, weil sie keine sichere Verbindung (https) verwendet.</translation>
    </message>
</context>
<context>
    <name>WindowButtons</name>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
</TS>
