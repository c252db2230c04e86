<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AccountPageView</name>
    <message>
        <source>My Account</source>
        <translation>My Account</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Connection error</source>
        <translation>Connection error</translation>
    </message>
    <message>
        <source>Your session expired please log in again to continue</source>
        <translation>Your session expired please log in again to continue</translation>
    </message>
    <message>
        <source>We couldn&apos;t reach our server. Please check your internet connection and try again</source>
        <translation>We couldn&apos;t reach our server. Please check your internet connection and try again</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again later or try restarting your device</source>
        <translation>Something went wrong. Please try again later or try restarting your device</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Logo of your organisation</source>
        <translation>Logo of your organisation</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Account restricted</source>
        <translation>Account restricted</translation>
    </message>
    <message>
        <source>Account active</source>
        <translation>Account active</translation>
    </message>
    <message>
        <source>Profile count</source>
        <translation>Profile count</translation>
    </message>
</context>
<context>
    <name>BusyProgress</name>
    <message>
        <source>Working on the profile</source>
        <translation type="unfinished">Working on the profile</translation>
    </message>
</context>
<context>
    <name>CaptionBar</name>
    <message>
        <source>Dark mode</source>
        <translation type="unfinished"></translation>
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
        <translation>eduroam connection</translation>
    </message>
    <message>
        <source>Certificate and key files</source>
        <translation>Certificate and key files</translation>
    </message>
    <message>
        <source>CA certificate file</source>
        <translation>CA certificate file</translation>
    </message>
    <message>
        <source>Certificate validity and clock</source>
        <translation>Certificate validity and clock</translation>
    </message>
    <message>
        <source>Profile at the service</source>
        <translation>Profile at the service</translation>
    </message>
    <message>
        <source>Last connection attempt</source>
        <translation>Last connection attempt</translation>
    </message>
    <message>
        <source>A certificate or key file of the connection is missing or cannot be read. Reinstall the profile.</source>
        <translation>A certificate or key file of the connection is missing or cannot be read. Reinstall the profile.</translation>
    </message>
    <message>
        <source>Other users of this computer can read a certificate or key file of the connection. Reinstall the profile.</source>
        <translation>Other users of this computer can read a certificate or key file of the connection. Reinstall the profile.</translation>
    </message>
    <message>
        <source>The connection uses files that this app did not write. Reinstall the profile.</source>
        <translation>The connection uses files that this app did not write. Reinstall the profile.</translation>
    </message>
    <message>
        <source>The client certificate of the connection is not the one of your profile. Reinstall the profile.</source>
        <translation>The client certificate of the connection is not the one of your profile. Reinstall the profile.</translation>
    </message>
    <message>
        <source>NetworkManager holds no password for the private key. Reinstall the profile.</source>
        <translation>NetworkManager holds no password for the private key. Reinstall the profile.</translation>
    </message>
    <message>
        <source>The private key does not open with the password NetworkManager holds. Reinstall the profile.</source>
        <translation>The private key does not open with the password NetworkManager holds. Reinstall the profile.</translation>
    </message>
    <message>
        <source>The private key does not belong to the client certificate. Reinstall the profile.</source>
        <translation>The private key does not belong to the client certificate. Reinstall the profile.</translation>
    </message>
    <message>
        <source>The private key cannot be read. Reinstall the profile.</source>
        <translation>The private key cannot be read. Reinstall the profile.</translation>
    </message>
    <message>
        <source>The connection names a folder of CA certificates, which newer NetworkManager versions refuse. Reinstall the profile.</source>
        <translation>The connection names a folder of CA certificates, which newer NetworkManager versions refuse. Reinstall the profile.</translation>
    </message>
    <message>
        <source>The last attempt failed: the CA certificate does not vouch for the server&apos;s certificate chain. Reinstall the profile; if that does not help, contact your helpdesk.</source>
        <translation>The last attempt failed: the CA certificate does not vouch for the server&apos;s certificate chain. Reinstall the profile; if that does not help, contact your helpdesk.</translation>
    </message>
    <message>
        <source>The last attempt failed: NetworkManager refuses a folder of CA certificates for a private connection. Reinstall the profile.</source>
        <translation>The last attempt failed: NetworkManager refuses a folder of CA certificates for a private connection. Reinstall the profile.</translation>
    </message>
    <message>
        <source>The last attempt failed: NetworkManager could not read the connection&apos;s files as your user. Reinstall the profile.</source>
        <translation>The last attempt failed: NetworkManager could not read the connection&apos;s files as your user. Reinstall the profile.</translation>
    </message>
    <message>
        <source>The last attempt failed: NetworkManager had no password for the private key. Reinstall the profile.</source>
        <translation>The last attempt failed: NetworkManager had no password for the private key. Reinstall the profile.</translation>
    </message>
    <message>
        <source>The last attempt failed: the network&apos;s server refused your certificate (it does not know its issuer, or the certificate was revoked). Contact your helpdesk.</source>
        <translation>The last attempt failed: the network&apos;s server refused your certificate (it does not know its issuer, or the certificate was revoked). Contact your helpdesk.</translation>
    </message>
    <message>
        <source>The last attempt failed: the network&apos;s server speaks only the outdated TLS 1.0 or 1.1. Contact your helpdesk.</source>
        <translation>The last attempt failed: the network&apos;s server speaks only the outdated TLS 1.0 or 1.1. Contact your helpdesk.</translation>
    </message>
    <message>
        <source>The last attempt failed: the network&apos;s server showed a certificate for another name. Contact your helpdesk.</source>
        <translation>The last attempt failed: the network&apos;s server showed a certificate for another name. Contact your helpdesk.</translation>
    </message>
    <message>
        <source>The last attempt failed while signing in to the network; the system journal tells no more. Contact your helpdesk.</source>
        <translation>The last attempt failed while signing in to the network; the system journal tells no more. Contact your helpdesk.</translation>
    </message>
    <message>
        <source>passed</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>could not check</source>
        <translation>could not check</translation>
    </message>
    <message>
        <source>Reinstall</source>
        <translation>Reinstall</translation>
    </message>
    <message>
        <source>Request new</source>
        <translation>Request new</translation>
    </message>
    <message>
        <source>Set the clock automatically</source>
        <translation>Set the clock automatically</translation>
    </message>
    <message>
        <source>Contact your helpdesk</source>
        <translation>Contact your helpdesk</translation>
    </message>
    <message>
        <source>NetworkManager is not running or does not answer, so this computer cannot connect to eduroam. Restart the computer; if that does not help, contact your helpdesk.</source>
        <translation>NetworkManager is not running or does not answer, so this computer cannot connect to eduroam. Restart the computer; if that does not help, contact your helpdesk.</translation>
    </message>
    <message>
        <source>NetworkManager %1 is too old: eduroam needs version 1.24 or later, which checks the name of the network&apos;s server. Update the system.</source>
        <translation>NetworkManager %1 is too old: eduroam needs version 1.24 or later, which checks the name of the network&apos;s server. Update the system.</translation>
    </message>
    <message>
        <source>NetworkManager %1 is running. It reads the certificate files itself and hands their content to the Wi-Fi system.</source>
        <translation>NetworkManager %1 is running. It reads the certificate files itself and hands their content to the Wi-Fi system.</translation>
    </message>
    <message>
        <source>NetworkManager %1 is running. It hands the Wi-Fi system the paths of the certificate files.</source>
        <translation>NetworkManager %1 is running. It hands the Wi-Fi system the paths of the certificate files.</translation>
    </message>
    <message>
        <source>The keyring cannot be read, so the connection cannot be compared with your profile.</source>
        <translation>The keyring cannot be read, so the connection cannot be compared with your profile.</translation>
    </message>
    <message>
        <source>No eduroam profile is installed on this computer.</source>
        <translation>No eduroam profile is installed on this computer.</translation>
    </message>
    <message>
        <source>NetworkManager cannot be asked.</source>
        <translation>NetworkManager cannot be asked.</translation>
    </message>
    <message>
        <source>There is no eduroam connection for you in NetworkManager. Reinstall the profile.</source>
        <translation>There is no eduroam connection for you in NetworkManager. Reinstall the profile.</translation>
    </message>
    <message>
        <source>There are %1 eduroam connections; they compete with each other. Reinstalling leaves only the one of this app.</source>
        <translation>There are %1 eduroam connections; they compete with each other. Reinstalling leaves only the one of this app.</translation>
    </message>
    <message>
        <source>The eduroam connection is not set up for you (%1) alone. Reinstall the profile.</source>
        <translation>The eduroam connection is not set up for you (%1) alone. Reinstall the profile.</translation>
    </message>
    <message>
        <source>The eduroam connection does not have the settings of your profile (EAP-TLS, and the server name %1). Reinstall the profile.</source>
        <translation>The eduroam connection does not have the settings of your profile (EAP-TLS, and the server name %1). Reinstall the profile.</translation>
    </message>
    <message>
        <source>There is exactly one eduroam connection, set up for you, with EAP-TLS and the server name %1.</source>
        <translation>There is exactly one eduroam connection, set up for you, with EAP-TLS and the server name %1.</translation>
    </message>
    <message>
        <source>There is no eduroam connection whose files could be checked.</source>
        <translation>There is no eduroam connection whose files could be checked.</translation>
    </message>
    <message>
        <source>The files are in place and only you can read them; the certificate is your profile&apos;s, and its key opens with the stored password.</source>
        <translation>The files are in place and only you can read them; the certificate is your profile&apos;s, and its key opens with the stored password.</translation>
    </message>
    <message>
        <source>The CA file cannot be read.</source>
        <translation>The CA file cannot be read.</translation>
    </message>
    <message>
        <source>The CA file starts with the root certificate, and the chain from it covers the intermediate certificates.</source>
        <translation>The CA file starts with the root certificate, and the chain from it covers the intermediate certificates.</translation>
    </message>
    <message>
        <source>There is no certificate to check.</source>
        <translation>There is no certificate to check.</translation>
    </message>
    <message>
        <source>This computer&apos;s clock (%1) is behind the start of your certificate&apos;s validity (%2). Set the clock automatically in the system settings.</source>
        <translation>This computer&apos;s clock (%1) is behind the start of your certificate&apos;s validity (%2). Set the clock automatically in the system settings.</translation>
    </message>
    <message>
        <source>This computer&apos;s clock is more than a day off the service&apos;s clock (%1). Set the clock automatically in the system settings.</source>
        <translation>This computer&apos;s clock is more than a day off the service&apos;s clock (%1). Set the clock automatically in the system settings.</translation>
    </message>
    <message>
        <source>Your certificate expired on %1. Request a new profile.</source>
        <translation>Your certificate expired on %1. Request a new profile.</translation>
    </message>
    <message>
        <source>Your certificate is valid until %1, and the clock is right.</source>
        <translation>Your certificate is valid until %1, and the clock is right.</translation>
    </message>
    <message>
        <source>There is no profile whose status the service could tell.</source>
        <translation>There is no profile whose status the service could tell.</translation>
    </message>
    <message>
        <source>The service could not be asked: it cannot be reached, or you are not signed in.</source>
        <translation>The service could not be asked: it cannot be reached, or you are not signed in.</translation>
    </message>
    <message>
        <source>Your profile is no longer valid at the service: it was revoked or has expired. Request a new profile.</source>
        <translation>Your profile is no longer valid at the service: it was revoked or has expired. Request a new profile.</translation>
    </message>
    <message>
        <source>The service still holds your profile as valid.</source>
        <translation>The service still holds your profile as valid.</translation>
    </message>
    <message>
        <source>The eduroam connection is active.</source>
        <translation>The eduroam connection is active.</translation>
    </message>
    <message>
        <source>The last connection attempt succeeded.</source>
        <translation>The last connection attempt succeeded.</translation>
    </message>
    <message>
        <source>No failed connection attempt was recorded in the last day.</source>
        <translation>No failed connection attempt was recorded in the last day.</translation>
    </message>
    <message>
        <source>The system journal cannot be read (only members of the groups adm and systemd-journal may), and NetworkManager reports no failed attempt.</source>
        <translation>The system journal cannot be read (only members of the groups adm and systemd-journal may), and NetworkManager reports no failed attempt.</translation>
    </message>
    <message>
        <source>The CA file does not start with the root certificate that anchors the chain. Newer NetworkManager versions pass only the first certificate on, so the network&apos;s server cannot be verified. Reinstall the profile.</source>
        <translation>The CA file does not start with the root certificate that anchors the chain. Newer NetworkManager versions pass only the first certificate on, so the network&apos;s server cannot be verified. Reinstall the profile.</translation>
    </message>
</context>
<context>
    <name>ConnectionCheckPanel</name>
    <message>
        <source>Open the system settings, go to Date &amp; Time and switch on automatic date and time. Then check the connection again.</source>
        <translation>Open the system settings, go to Date &amp; Time and switch on automatic date and time. Then check the connection again.</translation>
    </message>
    <message>
        <source>This cannot be fixed on this computer. Please contact your helpdesk and send them the report (&quot;Save a report for the helpdesk&quot;).</source>
        <translation>This cannot be fixed on this computer. Please contact your helpdesk and send them the report (&quot;Save a report for the helpdesk&quot;).</translation>
    </message>
    <message>
        <source>Report for the helpdesk saved to %1</source>
        <translation>Report for the helpdesk saved to %1</translation>
    </message>
    <message>
        <source>The report could not be saved in the download folder.</source>
        <translation>The report could not be saved in the download folder.</translation>
    </message>
</context>
<context>
    <name>ConnectionCheckPanelView</name>
    <message>
        <source>Why doesn&apos;t eduroam connect?</source>
        <translation>Why doesn&apos;t eduroam connect?</translation>
    </message>
    <message>
        <source>Checking the connection</source>
        <translation>Checking the connection</translation>
    </message>
    <message>
        <source>Save a report for the helpdesk</source>
        <translation>Save a report for the helpdesk</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>Check again</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Please confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something went wrong</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to close this window?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Authentication error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExpiryReminder</name>
    <message>
        <source>Your eduroam profile has expired</source>
        <translation>Your eduroam profile has expired</translation>
    </message>
    <message>
        <source>Your eduroam profile expires today</source>
        <translation>Your eduroam profile expires today</translation>
    </message>
    <message>
        <source>Your eduroam profile expires tomorrow</source>
        <translation>Your eduroam profile expires tomorrow</translation>
    </message>
    <message numerus="yes">
        <source>Your eduroam profile expires in %n days</source>
        <translation>
            <numerusform>Your eduroam profile expires in %n day</numerusform>
            <numerusform>Your eduroam profile expires in %n days</numerusform>
        </translation>
    </message>
    <message>
        <source>It is valid until %1. Renew it now to stay connected to eduroam.</source>
        <translation>It is valid until %1. Renew it now to stay connected to eduroam.</translation>
    </message>
    <message>
        <source>It expired on %1. Renew it to connect to eduroam again.</source>
        <translation>It expired on %1. Renew it to connect to eduroam again.</translation>
    </message>
    <message>
        <source>Renew now</source>
        <translation>Renew now</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Connection error</source>
        <translation>Connection error</translation>
    </message>
    <message>
        <source>Your session expired please log in again to continue</source>
        <translation>Your session expired please log in again to continue</translation>
    </message>
    <message>
        <source>We couldn&apos;t reach our server. Please check your internet connection and try again</source>
        <translation>We couldn&apos;t reach our server. Please check your internet connection and try again</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again later or try restarting your device</source>
        <translation>Something went wrong. Please try again later or try restarting your device</translation>
    </message>
</context>
<context>
    <name>HomePageView</name>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Other velumi profiles</source>
        <translation>Other velumi profiles</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Not refreshed: this is the last known state.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check connection</source>
        <translation>Check connection</translation>
    </message>
    <message>
        <source>The installation did not succeed</source>
        <translation>The installation did not succeed</translation>
    </message>
    <message>
        <source>The connection check can tell why.</source>
        <translation>The connection check can tell why.</translation>
    </message>
</context>
<context>
    <name>KeyringFailure</name>
    <message>
        <source>The keyring could not be used. Please unlock your keyring (or install a Secret Service such as GNOME Keyring) and try again.</source>
        <translation>The keyring could not be used. Please unlock your keyring (or install a Secret Service such as GNOME Keyring) and try again.</translation>
    </message>
</context>
<context>
    <name>LandingPage</name>
    <message>
        <source>We were unable to start the authentication process because a dependency is missing. Please make sure all dependencies are installed during the installation or install them manually</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LandingPageView</name>
    <message>
        <source>velumi logo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please authenticate to continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restoring the session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login</source>
        <translation type="unfinished">Login</translation>
    </message>
    <message>
        <source>Sign in with your web browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for the web browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue the sign-in in your web browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your web browser could not be opened. Open this address in a web browser to sign in:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign-in address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy link</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NamedProfileState</name>
    <message>
        <source>We couldn&apos;t rename the profle. Please check if you left the profile name empty or try again later</source>
        <translation>We couldn&apos;t rename the profle. Please check if you left the profile name empty or try again later</translation>
    </message>
    <message>
        <source>Please enter a name for the profile.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NavigationPane</name>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>My Account</source>
        <translation type="unfinished">My Account</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished">Settings</translation>
    </message>
    <message>
        <source>Open navigation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileCard</name>
    <message>
        <source>This profile is no longer valid</source>
        <translation>This profile is no longer valid</translation>
    </message>
    <message>
        <source>You are about to install an velumi access profile. This will remove other eduroam configurations.</source>
        <translation>You are about to install an velumi access profile. This will remove other eduroam configurations.</translation>
    </message>
    <message>
        <source>You might need to restart your PC for the changes to take effect.</source>
        <translation>You might need to restart your PC for the changes to take effect.</translation>
    </message>
    <message>
        <source>Devices using this profile will lose connection to eduroam.</source>
        <translation>Devices using this profile will lose connection to eduroam.</translation>
    </message>
    <message>
        <source>This computer&apos;s date and time are wrong: the profile only becomes valid on %1. Please set the correct date and time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking your account…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Requesting a new profile…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting up eduroam on this computer…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revoking the previous profile…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revoking the profile…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>eduroam is set up. This computer now connects to eduroam by itself whenever it is in range; this app does not need to stay open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was changed: this computer keeps its profile and its eduroam connection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your account holds the most profiles it may have, so the current profile must be revoked first to make room for the new one. Until the new profile is installed, this computer has no eduroam profile. Devices using the current profile will lose connection to eduroam.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A new profile will be installed on this computer and the current one revoked. Devices using the current profile will lose connection to eduroam.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A new profile will be installed on this computer in place of the current one, which is no longer valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Request new</source>
        <translation>Request new</translation>
    </message>
    <message>
        <source>The new profile is stored, but eduroam could not be set up with it; the previous profile was not revoked. Press &quot;Reinstall&quot; to try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new profile is installed and eduroam works with it, but the previous profile could not be revoked. It is listed under &quot;Other velumi profiles&quot;, where you can revoke it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The previous profile was revoked, so this computer has no eduroam profile now. Press &quot;Install new profile&quot; to get one once the problem is solved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The previous profile was revoked, so this computer has no eduroam profile now. Press &quot;Request new&quot; to get one once the problem is solved.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileCardView</name>
    <message>
        <source>No profile installed</source>
        <translation>No profile installed</translation>
    </message>
    <message>
        <source>Install new profile</source>
        <translation>Install new profile</translation>
    </message>
    <message>
        <source>Valid</source>
        <translation>Valid</translation>
    </message>
    <message>
        <source>Expired/Revoked</source>
        <translation>Expired/Revoked</translation>
    </message>
    <message>
        <source>Created on</source>
        <translation>Created on</translation>
    </message>
    <message>
        <source>Valid until</source>
        <translation>Valid until</translation>
    </message>
    <message>
        <source>Serialnumber</source>
        <translation>Serialnumber</translation>
    </message>
    <message>
        <source>Request new</source>
        <translation>Request new</translation>
    </message>
    <message>
        <source>Reinstall</source>
        <translation>Reinstall</translation>
    </message>
    <message>
        <source>Revoke</source>
        <translation>Revoke</translation>
    </message>
    <message>
        <source>Not valid yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not set up on this computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revoke %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileExpiry</name>
    <message>
        <source>Expires today</source>
        <translation>Expires today</translation>
    </message>
    <message>
        <source>Expires tomorrow</source>
        <translation>Expires tomorrow</translation>
    </message>
    <message numerus="yes">
        <source>Expires in %n days</source>
        <translation>
            <numerusform>Expires in %n day</numerusform>
            <numerusform>Expires in %n days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProfileInstallStatus</name>
    <message>
        <source>Your account is restricted and can&apos;t generate new Profiles. Please contact your institutions admin for more info.</source>
        <translation>Your account is restricted and can&apos;t generate new Profiles. Please contact your institutions admin for more info.</translation>
    </message>
    <message>
        <source>You have exceeded the maximum amount of profiles allowed for your account.</source>
        <translation>You have exceeded the maximum amount of profiles allowed for your account.</translation>
    </message>
    <message>
        <source>Connection to the server failed. Please check your internet connection.</source>
        <translation>Connection to the server failed. Please check your internet connection.</translation>
    </message>
    <message>
        <source>Your session expired please reauthenticate and try again.</source>
        <translation>Your session expired please reauthenticate and try again.</translation>
    </message>
    <message>
        <source>An unknown error occurred. Check your device for installed eduroam configurations. Check your internet connection.</source>
        <translation>An unknown error occurred. Check your device for installed eduroam configurations. Check your internet connection.</translation>
    </message>
    <message>
        <source>The server couldn&apos;t complete the request please try again later</source>
        <translation>The server couldn&apos;t complete the request please try again later</translation>
    </message>
    <message>
        <source>NetworkManager on this computer is too old to check the name of the eduroam server. Please update your system and try again.</source>
        <translation>NetworkManager on this computer is too old to check the name of the eduroam server. Please update your system and try again.</translation>
    </message>
    <message>
        <source>The server certificates of this profile cannot be used on this computer. Please contact your institutions admin.</source>
        <translation>The server certificates of this profile cannot be used on this computer. Please contact your institutions admin.</translation>
    </message>
</context>
<context>
    <name>ProfileNameRow</name>
    <message>
        <source>Profile name</source>
        <translation>Profile name</translation>
    </message>
    <message>
        <source>Renaming</source>
        <translation>Renaming</translation>
    </message>
    <message>
        <source>%1 of %2 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the name of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileTile</name>
    <message>
        <source>Devices using this profile will lose connection to eduroam.</source>
        <translation>Devices using this profile will lose connection to eduroam.</translation>
    </message>
</context>
<context>
    <name>ProfileTileView</name>
    <message>
        <source>Valid until</source>
        <translation>Valid until</translation>
    </message>
    <message>
        <source>More info</source>
        <translation>More info</translation>
    </message>
    <message>
        <source>Created on</source>
        <translation>Created on</translation>
    </message>
    <message>
        <source>Serialnumber</source>
        <translation>Serialnumber</translation>
    </message>
    <message>
        <source>Revoke</source>
        <translation>Revoke</translation>
    </message>
    <message>
        <source>Revoking the profile</source>
        <translation>Revoking the profile</translation>
    </message>
    <message>
        <source>More info about %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revoke %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProxyFault</name>
    <message>
        <source>The proxy server %1 could not be reached. Check the proxy settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The proxy server %1 did not accept the user name and password. Check the proxy settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The proxy server %1 closed the connection. Check the proxy settings.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>A valid proxy address is required</source>
        <translation>A valid proxy address is required</translation>
    </message>
    <message>
        <source>A valid port is required</source>
        <translation>A valid port is required</translation>
    </message>
    <message>
        <source>Invalid value for port</source>
        <translation>Invalid value for port</translation>
    </message>
    <message>
        <source>Please enter a username</source>
        <translation>Please enter a username</translation>
    </message>
    <message>
        <source>Please enter a password</source>
        <translation>Please enter a password</translation>
    </message>
    <message>
        <source>The proxy settings could not be saved in the keyring.</source>
        <translation>The proxy settings could not be saved in the keyring.</translation>
    </message>
    <message>
        <source>All application data and the configured eduroam profile will be deleted. This is not reversible.</source>
        <translation>All application data and the configured eduroam profile will be deleted. This is not reversible.</translation>
    </message>
    <message>
        <source>The app data could not be deleted from the keyring.</source>
        <translation>The app data could not be deleted from the keyring.</translation>
    </message>
    <message>
        <source>Log file exported to</source>
        <translation>Log file exported to</translation>
    </message>
    <message>
        <source>The app data was deleted, but the eduroam connection could not be removed. Please remove it in the network settings.</source>
        <translation>The app data was deleted, but the eduroam connection could not be removed. Please remove it in the network settings.</translation>
    </message>
    <message>
        <source>The log file could not be exported because no download folder was found.</source>
        <translation>The log file could not be exported because no download folder was found.</translation>
    </message>
    <message>
        <source>The log file could not be written to the folder %1.</source>
        <translation>The log file could not be written to the folder %1.</translation>
    </message>
    <message>
        <source>Enter the address without &quot;http://&quot; or another scheme, e.g. proxy.example.org</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the port in the field &quot;Port&quot;, not in the address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the user name and password in their own fields, not in the address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a host name (e.g. proxy.example.org), an IPv4 address or an IPv6 address in brackets, without spaces or a path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder could not be opened. The log file is at %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsPageView</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Reset this app</source>
        <translation>Reset this app</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Use a proxy server</source>
        <translation>Use a proxy server</translation>
    </message>
    <message>
        <source>On</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Logs</translation>
    </message>
    <message>
        <source>Export log file</source>
        <translation>Export log file</translation>
    </message>
    <message>
        <source>Remind me before my profile expires</source>
        <translation>Remind me before my profile expires</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SignInFailure</name>
    <message>
        <source>The sign-in was cancelled at your institution. Try again, or contact your institution&apos;s helpdesk if it keeps happening.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sign-in service refused the sign-in. Try again later, or contact your institution&apos;s helpdesk if it keeps happening.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sign-in could not be completed because the sign-in service answered unexpectedly. Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sign-in in the web browser was not completed within 10 minutes. Please sign in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sign-in failed. Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Skeleton</name>
    <message>
        <source>Loading</source>
        <translation type="unfinished">Loading</translation>
    </message>
</context>
<context>
    <name>WebSignInPage</name>
    <message>
        <source>Sign-in page</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WebSignInWindow</name>
    <message>
        <source>Sign in to velumi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Closes the sign-in window without signing in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secure connection to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection to %1 is not secure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not secure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sign-in page at %1 was refused because it does not use a secure connection (https).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading the sign-in page</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WindowButtons</name>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
