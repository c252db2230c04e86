<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
</context>
<context>
    <name>PlaceholderPageView</name>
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
