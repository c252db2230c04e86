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
    <name>ConnectionCheck</name>
    <message>
        <source>NetworkManager</source>
        <translation>NetworkManager</translation>
    </message>
    <message>
        <source>eduroam connection</source>
        <translation>eduroam-Verbindung</translation>
    </message>
    <message>
        <source>Certificate and key files</source>
        <translation>Zertifikats- und Schlüsseldateien</translation>
    </message>
    <message>
        <source>CA certificate file</source>
        <translation>CA-Zertifikatsdatei</translation>
    </message>
    <message>
        <source>Certificate validity and clock</source>
        <translation>Gültigkeit des Zertifikats und Uhrzeit</translation>
    </message>
    <message>
        <source>Profile at the service</source>
        <translation>Profil beim Dienst</translation>
    </message>
    <message>
        <source>Last connection attempt</source>
        <translation>Letzter Verbindungsversuch</translation>
    </message>
    <message>
        <source>A certificate or key file of the connection is missing or cannot be read. Reinstall the profile.</source>
        <translation>Eine Zertifikats- oder Schlüsseldatei der Verbindung fehlt oder kann nicht gelesen werden. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>Other users of this computer can read a certificate or key file of the connection. Reinstall the profile.</source>
        <translation>Andere Benutzer dieses Computers können eine Zertifikats- oder Schlüsseldatei der Verbindung lesen. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>The connection uses files that this app did not write. Reinstall the profile.</source>
        <translation>Die Verbindung verwendet Dateien, die nicht von dieser App stammen. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>The client certificate of the connection is not the one of your profile. Reinstall the profile.</source>
        <translation>Das Client-Zertifikat der Verbindung ist nicht das Ihres Profils. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>NetworkManager holds no password for the private key. Reinstall the profile.</source>
        <translation>NetworkManager hat kein Passwort für den privaten Schlüssel. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>The private key does not open with the password NetworkManager holds. Reinstall the profile.</source>
        <translation>Der private Schlüssel lässt sich mit dem Passwort, das NetworkManager hat, nicht öffnen. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>The private key does not belong to the client certificate. Reinstall the profile.</source>
        <translation>Der private Schlüssel gehört nicht zum Client-Zertifikat. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>The private key cannot be read. Reinstall the profile.</source>
        <translation>Der private Schlüssel kann nicht gelesen werden. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>The connection names a folder of CA certificates, which newer NetworkManager versions refuse. Reinstall the profile.</source>
        <translation>Die Verbindung nennt einen Ordner mit CA-Zertifikaten, den neuere NetworkManager-Versionen ablehnen. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>The last attempt failed: the CA certificate does not vouch for the server&apos;s certificate chain. Reinstall the profile; if that does not help, contact your helpdesk.</source>
        <translation>Der letzte Versuch schlug fehl: Das CA-Zertifikat bestätigt die Zertifikatskette des Servers nicht. Installieren Sie das Profil neu; hilft das nicht, wenden Sie sich an Ihren Helpdesk.</translation>
    </message>
    <message>
        <source>The last attempt failed: NetworkManager refuses a folder of CA certificates for a private connection. Reinstall the profile.</source>
        <translation>Der letzte Versuch schlug fehl: NetworkManager lehnt einen Ordner mit CA-Zertifikaten für eine private Verbindung ab. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>The last attempt failed: NetworkManager could not read the connection&apos;s files as your user. Reinstall the profile.</source>
        <translation>Der letzte Versuch schlug fehl: NetworkManager konnte die Dateien der Verbindung als Ihr Benutzer nicht lesen. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>The last attempt failed: NetworkManager had no password for the private key. Reinstall the profile.</source>
        <translation>Der letzte Versuch schlug fehl: NetworkManager hatte kein Passwort für den privaten Schlüssel. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>The last attempt failed: the network&apos;s server refused your certificate (it does not know its issuer, or the certificate was revoked). Contact your helpdesk.</source>
        <translation>Der letzte Versuch schlug fehl: Der Server des Netzes hat Ihr Zertifikat abgelehnt (er kennt seinen Aussteller nicht, oder das Zertifikat wurde widerrufen). Wenden Sie sich an Ihren Helpdesk.</translation>
    </message>
    <message>
        <source>The last attempt failed: the network&apos;s server speaks only the outdated TLS 1.0 or 1.1. Contact your helpdesk.</source>
        <translation>Der letzte Versuch schlug fehl: Der Server des Netzes spricht nur das veraltete TLS 1.0 oder 1.1. Wenden Sie sich an Ihren Helpdesk.</translation>
    </message>
    <message>
        <source>The last attempt failed: the network&apos;s server showed a certificate for another name. Contact your helpdesk.</source>
        <translation>Der letzte Versuch schlug fehl: Der Server des Netzes zeigte ein Zertifikat für einen anderen Namen. Wenden Sie sich an Ihren Helpdesk.</translation>
    </message>
    <message>
        <source>The last attempt failed while signing in to the network; the system journal tells no more. Contact your helpdesk.</source>
        <translation>Der letzte Versuch schlug bei der Anmeldung am Netz fehl; das Systemjournal sagt nicht mehr. Wenden Sie sich an Ihren Helpdesk.</translation>
    </message>
    <message>
        <source>passed</source>
        <translation>bestanden</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>could not check</source>
        <translation>nicht prüfbar</translation>
    </message>
    <message>
        <source>Reinstall</source>
        <translation>Reinstallieren</translation>
    </message>
    <message>
        <source>Request new</source>
        <translation>Neues anfordern</translation>
    </message>
    <message>
        <source>Set the clock automatically</source>
        <translation>Uhr automatisch stellen</translation>
    </message>
    <message>
        <source>Contact your helpdesk</source>
        <translation>Helpdesk kontaktieren</translation>
    </message>
    <message>
        <source>NetworkManager is not running or does not answer, so this computer cannot connect to eduroam. Restart the computer; if that does not help, contact your helpdesk.</source>
        <translation>NetworkManager läuft nicht oder antwortet nicht, daher kann sich dieser Computer nicht mit eduroam verbinden. Starten Sie den Computer neu; hilft das nicht, wenden Sie sich an Ihren Helpdesk.</translation>
    </message>
    <message>
        <source>NetworkManager %1 is too old: eduroam needs version 1.24 or later, which checks the name of the network&apos;s server. Update the system.</source>
        <translation>NetworkManager %1 ist zu alt: eduroam braucht Version 1.24 oder neuer, die den Namen des Servers des Netzes prüft. Aktualisieren Sie das System.</translation>
    </message>
    <message>
        <source>NetworkManager %1 is running. It reads the certificate files itself and hands their content to the Wi-Fi system.</source>
        <translation>NetworkManager %1 läuft. Er liest die Zertifikatsdateien selbst und gibt ihren Inhalt an das WLAN-System weiter.</translation>
    </message>
    <message>
        <source>NetworkManager %1 is running. It hands the Wi-Fi system the paths of the certificate files.</source>
        <translation>NetworkManager %1 läuft. Er gibt dem WLAN-System die Pfade der Zertifikatsdateien.</translation>
    </message>
    <message>
        <source>The keyring cannot be read, so the connection cannot be compared with your profile.</source>
        <translation>Der Schlüsselbund kann nicht gelesen werden, daher kann die Verbindung nicht mit Ihrem Profil verglichen werden.</translation>
    </message>
    <message>
        <source>No eduroam profile is installed on this computer.</source>
        <translation>Auf diesem Computer ist kein eduroam-Profil installiert.</translation>
    </message>
    <message>
        <source>NetworkManager cannot be asked.</source>
        <translation>NetworkManager kann nicht gefragt werden.</translation>
    </message>
    <message>
        <source>There is no eduroam connection for you in NetworkManager. Reinstall the profile.</source>
        <translation>In NetworkManager gibt es keine eduroam-Verbindung für Sie. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>There are %1 eduroam connections; they compete with each other. Reinstalling leaves only the one of this app.</source>
        <translation>Es gibt %1 eduroam-Verbindungen; sie kommen einander in die Quere. Nach der Neuinstallation bleibt nur die dieser App.</translation>
    </message>
    <message>
        <source>The eduroam connection is not set up for you (%1) alone. Reinstall the profile.</source>
        <translation>Die eduroam-Verbindung ist nicht allein für Sie (%1) eingerichtet. Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>The eduroam connection does not have the settings of your profile (EAP-TLS, and the server name %1). Reinstall the profile.</source>
        <translation>Die eduroam-Verbindung hat nicht die Einstellungen Ihres Profils (EAP-TLS und den Servernamen %1). Installieren Sie das Profil neu.</translation>
    </message>
    <message>
        <source>There is exactly one eduroam connection, set up for you, with EAP-TLS and the server name %1.</source>
        <translation>Es gibt genau eine eduroam-Verbindung, für Sie eingerichtet, mit EAP-TLS und dem Servernamen %1.</translation>
    </message>
    <message>
        <source>There is no eduroam connection whose files could be checked.</source>
        <translation>Es gibt keine eduroam-Verbindung, deren Dateien geprüft werden könnten.</translation>
    </message>
    <message>
        <source>The files are in place and only you can read them; the certificate is your profile&apos;s, and its key opens with the stored password.</source>
        <translation>Die Dateien sind vorhanden und nur Sie können sie lesen; das Zertifikat ist das Ihres Profils, und sein Schlüssel öffnet sich mit dem gespeicherten Passwort.</translation>
    </message>
    <message>
        <source>The CA file cannot be read.</source>
        <translation>Die CA-Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The CA file starts with the root certificate, and the chain from it covers the intermediate certificates.</source>
        <translation>Die CA-Datei beginnt mit dem Stammzertifikat, und die Kette von dort umfasst die Zwischenzertifikate.</translation>
    </message>
    <message>
        <source>There is no certificate to check.</source>
        <translation>Es gibt kein Zertifikat zu prüfen.</translation>
    </message>
    <message>
        <source>This computer&apos;s clock (%1) is behind the start of your certificate&apos;s validity (%2). Set the clock automatically in the system settings.</source>
        <translation>Die Uhr dieses Computers (%1) geht hinter dem Beginn der Gültigkeit Ihres Zertifikats (%2) zurück. Lassen Sie die Uhr in den Systemeinstellungen automatisch stellen.</translation>
    </message>
    <message>
        <source>This computer&apos;s clock is more than a day off the service&apos;s clock (%1). Set the clock automatically in the system settings.</source>
        <translation>Die Uhr dieses Computers weicht um mehr als einen Tag von der Uhr des Dienstes (%1) ab. Lassen Sie die Uhr in den Systemeinstellungen automatisch stellen.</translation>
    </message>
    <message>
        <source>Your certificate expired on %1. Request a new profile.</source>
        <translation>Ihr Zertifikat ist am %1 abgelaufen. Fordern Sie ein neues Profil an.</translation>
    </message>
    <message>
        <source>Your certificate is valid until %1, and the clock is right.</source>
        <translation>Ihr Zertifikat ist bis %1 gültig, und die Uhr geht richtig.</translation>
    </message>
    <message>
        <source>There is no profile whose status the service could tell.</source>
        <translation>Es gibt kein Profil, dessen Status der Dienst nennen könnte.</translation>
    </message>
    <message>
        <source>The service could not be asked: it cannot be reached, or you are not signed in.</source>
        <translation>Der Dienst konnte nicht gefragt werden: Er ist nicht erreichbar, oder Sie sind nicht angemeldet.</translation>
    </message>
    <message>
        <source>Your profile is no longer valid at the service: it was revoked or has expired. Request a new profile.</source>
        <translation>Ihr Profil ist beim Dienst nicht mehr gültig: Es wurde widerrufen oder ist abgelaufen. Fordern Sie ein neues Profil an.</translation>
    </message>
    <message>
        <source>The service still holds your profile as valid.</source>
        <translation>Der Dienst führt Ihr Profil weiterhin als gültig.</translation>
    </message>
    <message>
        <source>The eduroam connection is active.</source>
        <translation>Die eduroam-Verbindung ist aktiv.</translation>
    </message>
    <message>
        <source>The last connection attempt succeeded.</source>
        <translation>Der letzte Verbindungsversuch war erfolgreich.</translation>
    </message>
    <message>
        <source>No failed connection attempt was recorded in the last day.</source>
        <translation>Am letzten Tag wurde kein fehlgeschlagener Verbindungsversuch verzeichnet.</translation>
    </message>
    <message>
        <source>The system journal cannot be read (only members of the groups adm and systemd-journal may), and NetworkManager reports no failed attempt.</source>
        <translation>Das Systemjournal kann nicht gelesen werden (nur Mitglieder der Gruppen adm und systemd-journal dürfen das), und NetworkManager meldet keinen fehlgeschlagenen Versuch.</translation>
    </message>
    <message>
        <source>The CA file does not start with the root certificate that anchors the chain. Newer NetworkManager versions pass only the first certificate on, so the network&apos;s server cannot be verified. Reinstall the profile.</source>
        <translation>Die CA-Datei beginnt nicht mit dem Stammzertifikat, auf dem die Kette beruht. Neuere NetworkManager-Versionen geben nur das erste Zertifikat weiter, daher kann der Server des Netzes nicht geprüft werden. Installieren Sie das Profil neu.</translation>
    </message>
</context>
<context>
    <name>ConnectionCheckPanel</name>
    <message>
        <source>Open the system settings, go to Date &amp; Time and switch on automatic date and time. Then check the connection again.</source>
        <translation>Öffnen Sie die Systemeinstellungen, gehen Sie zu Datum &amp; Uhrzeit und schalten Sie die automatische Einstellung von Datum und Uhrzeit ein. Prüfen Sie dann die Verbindung erneut.</translation>
    </message>
    <message>
        <source>This cannot be fixed on this computer. Please contact your helpdesk and send them the report (&quot;Save a report for the helpdesk&quot;).</source>
        <translation>Das lässt sich auf diesem Computer nicht beheben. Bitte wenden Sie sich an Ihren Helpdesk und senden Sie ihm den Bericht („Bericht für den Helpdesk speichern“).</translation>
    </message>
    <message>
        <source>Report for the helpdesk saved to %1</source>
        <translation>Bericht für den Helpdesk gespeichert unter %1</translation>
    </message>
    <message>
        <source>The report could not be saved in the download folder.</source>
        <translation>Der Bericht konnte nicht im Download-Ordner gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>ConnectionCheckPanelView</name>
    <message>
        <source>Why doesn&apos;t eduroam connect?</source>
        <translation>Warum verbindet sich eduroam nicht?</translation>
    </message>
    <message>
        <source>Checking the connection</source>
        <translation>Die Verbindung wird geprüft</translation>
    </message>
    <message>
        <source>Save a report for the helpdesk</source>
        <translation>Bericht für den Helpdesk speichern</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>Erneut prüfen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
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
    <message>
        <source>Check connection</source>
        <translation>Verbindung prüfen</translation>
    </message>
    <message>
        <source>The installation did not succeed</source>
        <translation>Die Installation ist nicht gelungen</translation>
    </message>
    <message>
        <source>The connection check can tell why.</source>
        <translation>Die Verbindungsprüfung kann sagen, warum.</translation>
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
    <message>
        <source>The previous profile was revoked, so this computer has no eduroam profile now. Press &quot;Request new&quot; to get one once the problem is solved.</source>
        <translation>Das bisherige Profil wurde widerrufen, daher hat dieser Computer jetzt kein eduroam Profil. Drücken Sie &quot;Neues anfordern&quot;, um eines zu erhalten, sobald das Problem behoben ist.</translation>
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
    <name>WebSignInPage</name>
    <message>
        <source>Sign-in page</source>
        <translation>Anmeldeseite</translation>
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
    <message>
        <source>Loading the sign-in page</source>
        <translation>Die Anmeldeseite wird geladen</translation>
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
