<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>ornivex::grabber::GrabJob</name>
    <message>
        <source>%1 new links added</source>
        <translation>%1 nouveaux liens ajoutés</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::ChangesView</name>
    <message>
        <source>%1 new</source>
        <translation>nouveaux&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 changed</source>
        <translation>modifiés&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 downloaded</source>
        <translation>téléchargés&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 unchanged</source>
        <translation>inchangés&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>en échec&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>arrêtés&#xa0;: %1</translation>
    </message>
    <message>
        <source>The last run had no lines.</source>
        <translation>La dernière exécution ne comportait aucune ligne.</translation>
    </message>
    <message>
        <source>Changes of the Last Run</source>
        <translation>Modifications de la dernière exécution</translation>
    </message>
    <message>
        <source>Turn on &quot;%1&quot; or &quot;%2&quot; to tell new files from changed ones.</source>
        <translation>Activez «&#xa0;%1&#xa0;» ou «&#xa0;%2&#xa0;» pour distinguer les nouveaux fichiers des fichiers modifiés.</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Modification</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Ligne</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Changes of the last run</source>
        <translation>Modifications de la dernière exécution</translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation>Enregistrer en CSV...</translation>
    </message>
    <message>
        <source>Save Changes</source>
        <translation>Enregistrer les modifications</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::CheckListDialog</name>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Arrêter</translation>
    </message>
    <message>
        <source>Save &amp;CSV...</source>
        <translation>Enregistrer en &amp;CSV...</translation>
    </message>
    <message>
        <source>Check List</source>
        <translation>Vérifier la liste</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Ligne</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Statut</translation>
    </message>
    <message>
        <source>Final address</source>
        <translation>Adresse finale</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Resumable</source>
        <translation>Reprise possible</translation>
    </message>
    <message>
        <source>Server name</source>
        <translation>Nom du serveur</translation>
    </message>
    <message>
        <source>Flags</source>
        <translation>Alertes</translation>
    </message>
    <message>
        <source>Checked lines</source>
        <translation>Lignes vérifiées</translation>
    </message>
    <message>
        <source>Check summary</source>
        <translation>Résumé de la vérification</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Stop the check</source>
        <translation>Arrêter la vérification</translation>
    </message>
    <message>
        <source>Save the check as CSV</source>
        <translation>Enregistrer la vérification en CSV</translation>
    </message>
    <message>
        <source>Checking %1 lines...</source>
        <translation>Vérification de %1 lignes...</translation>
    </message>
    <message>
        <source>Checked %1 of %2 lines...</source>
        <translation>%1 lignes sur %2 vérifiées...</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>no</source>
        <translation>non</translation>
    </message>
    <message>
        <source>Line %1, flagged: %2</source>
        <translation>Ligne %1, signalée&#xa0;: %2</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Arrêt en cours...</translation>
    </message>
    <message>
        <source>Save Check as CSV</source>
        <translation>Enregistrer la vérification en CSV</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::ExpandRangesView</name>
    <message>
        <source>1 line</source>
        <translation>1 ligne</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 lignes</translation>
    </message>
    <message>
        <source>No line of the URL list can be expanded: write a range such as [1-10], [001-120], [a-z] or [0-100:5], or alternatives such as {one,two}.</source>
        <translation>Aucune ligne de la liste d’URL ne peut être développée&#xa0;: écrivez une plage comme [1-10], [001-120], [a-z] ou [0-100:5], ou des variantes comme {un,deux}.</translation>
    </message>
    <message>
        <source>%1 with ranges becomes %2: the URL list goes from %3 to %4.</source>
        <translation>%1 avec des plages devient %2&#xa0;: la liste d’URL passe de %3 à %4.</translation>
    </message>
    <message>
        <source>%1 with ranges become %2: the URL list goes from %3 to %4.</source>
        <translation>%1 avec des plages deviennent %2&#xa0;: la liste d’URL passe de %3 à %4.</translation>
    </message>
    <message>
        <source>Expand Ranges</source>
        <translation>Développer les plages</translation>
    </message>
    <message>
        <source>First Line</source>
        <translation>Première ligne</translation>
    </message>
    <message>
        <source>Last Line</source>
        <translation>Dernière ligne</translation>
    </message>
    <message>
        <source>&amp;First line:</source>
        <translation>&amp;Première ligne&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Last line:</source>
        <translation>&amp;Dernière ligne&#xa0;:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... et %1 de plus</translation>
    </message>
    <message>
        <source>Left as they a&amp;re (%1):</source>
        <translation>Laissées telles q&amp;uelles (%1)&#xa0;:</translation>
    </message>
    <message>
        <source>Lines Left as They Are</source>
        <translation>Lignes laissées telles quelles</translation>
    </message>
    <message>
        <source>Lines Left as They Are Horizontal Scroll Bar</source>
        <translation>Lignes laissées telles quelles, barre de défilement horizontale</translation>
    </message>
    <message>
        <source>Lines Left as They Are Vertical Scroll Bar</source>
        <translation>Lignes laissées telles quelles, barre de défilement verticale</translation>
    </message>
    <message>
        <source>&amp;Expand</source>
        <translation>Dé&amp;velopper</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::HistoryDialog</name>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>&amp;Search:</source>
        <translation>&amp;Rechercher&#xa0;:</translation>
    </message>
    <message>
        <source>Search the history</source>
        <translation>Rechercher dans l’historique</translation>
    </message>
    <message>
        <source>Address, file, folder, date or outcome</source>
        <translation>Adresse, fichier, dossier, date ou résultat</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>Download history</source>
        <translation>Historique des téléchargements</translation>
    </message>
    <message>
        <source>&amp;Open File</source>
        <translation>&amp;Ouvrir le fichier</translation>
    </message>
    <message>
        <source>Open Containing &amp;Folder</source>
        <translation>Ouvrir le &amp;dossier parent</translation>
    </message>
    <message>
        <source>Co&amp;py Address</source>
        <translation>&amp;Copier l’adresse</translation>
    </message>
    <message>
        <source>Download &amp;Again</source>
        <translation>&amp;Télécharger à nouveau</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>The record of downloads (%1) cannot be read.</source>
        <translation>Le registre des téléchargements (%1) ne peut pas être lu.</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 lignes</translation>
    </message>
    <message>
        <source>%1 of %2 lines</source>
        <translation>%1 lignes sur %2</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::ProxyDialog</name>
    <message>
        <source>Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <source>&amp;No proxy</source>
        <translation>&amp;Aucun proxy</translation>
    </message>
    <message>
        <source>Use the &amp;system&apos;s proxy settings</source>
        <translation>Utiliser les paramètres de proxy du &amp;système</translation>
    </message>
    <message>
        <source>&amp;Manual proxy:</source>
        <translation>Proxy &amp;manuel&#xa0;:</translation>
    </message>
    <message>
        <source>Proxy Type</source>
        <translation>Type de proxy</translation>
    </message>
    <message>
        <source>Proxy Host</source>
        <translation>Hôte du proxy</translation>
    </message>
    <message>
        <source>Proxy Port</source>
        <translation>Port du proxy</translation>
    </message>
    <message>
        <source>Proxy User</source>
        <translation>Utilisateur du proxy</translation>
    </message>
    <message>
        <source>Proxy Password</source>
        <translation>Mot de passe du proxy</translation>
    </message>
    <message>
        <source>&amp;Keep the password in the desktop&apos;s key ring</source>
        <translation>&amp;Garder le mot de passe dans le trousseau de clés du bureau</translation>
    </message>
    <message>
        <source>&amp;Type:</source>
        <translation>&amp;Type&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Host:</source>
        <translation>&amp;Hôte&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>&amp;Port&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;User:</source>
        <translation>&amp;Utilisateur&#xa0;:</translation>
    </message>
    <message>
        <source>Pass&amp;word:</source>
        <translation>Mot de pass&amp;e&#xa0;:</translation>
    </message>
    <message>
        <source>The proxy&apos;s host is not a host name or an address.</source>
        <translation>L’hôte du proxy n’est ni un nom d’hôte ni une adresse.</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TAboutBox</name>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Infos</translation>
    </message>
    <message>
        <source>Acknowledgements...</source>
        <translation>Remerciements...</translation>
    </message>
    <message>
        <source>How to uninstall...</source>
        <translation>Comment désinstaller...</translation>
    </message>
    <message>
        <source>License...</source>
        <translation>Licence...</translation>
    </message>
    <message>
        <source>License</source>
        <translation>Licence</translation>
    </message>
    <message>
        <source>File not found!</source>
        <translation>Fichier introuvable&#xa0;!</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TChecksumsForm</name>
    <message>
        <source>Verify with Checksums</source>
        <translation>Vérifier avec des sommes de contrôle</translation>
    </message>
    <message>
        <source>&amp;Checksums file (as sha256sum, sha512sum, sha1sum or md5sum write it), read at the start of each run.
Each file is checked by its name; one that does not match fails. Empty: no checking.</source>
        <translation>&amp;Fichier de sommes de contrôle (tel que l’écrivent sha256sum, sha512sum, sha1sum ou md5sum), lu au début de chaque exécution.
Chaque fichier est vérifié d’après son nom&#xa0;; celui qui ne correspond pas échoue. Vide&#xa0;: aucune vérification.</translation>
    </message>
    <message>
        <source>Checksums file</source>
        <translation>Fichier de sommes de contrôle</translation>
    </message>
    <message>
        <source>Checksum files (*SUMS *sums *.sha256 *.sha512 *.sha1 *.md5 *.txt);;All files (*)</source>
        <translation>Fichiers de sommes de contrôle (*SUMS *sums *.sha256 *.sha512 *.sha1 *.md5 *.txt);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Cannot read the checksums file %1: %2</source>
        <translation>Impossible de lire le fichier de sommes de contrôle %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TCookiesForm</name>
    <message>
        <source>Cookies</source>
        <translation>Cookies</translation>
    </message>
    <message>
        <source>&amp;Cookies file (cookies.txt as browsers export it), read at the start of each run.
Its cookies go only to the hosts it names. Empty: no cookies.</source>
        <translation>&amp;Fichier de cookies (cookies.txt tel que l’exportent les navigateurs), lu au début de chaque exécution.
Ses cookies ne vont qu’aux hôtes qu’il nomme. Vide&#xa0;: aucun cookie.</translation>
    </message>
    <message>
        <source>Cookies file</source>
        <translation>Fichier de cookies</translation>
    </message>
    <message>
        <source>Cookie files (*.txt);;All files (*)</source>
        <translation>Fichiers de cookies (*.txt);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>The cookies file %1 does not exist.</source>
        <translation>Le fichier de cookies %1 n’existe pas.</translation>
    </message>
    <message>
        <source>The cookies file %1 is not a file that can be read.</source>
        <translation>Le fichier de cookies %1 n’est pas un fichier lisible.</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TFeedbackForm</name>
    <message>
        <source>%1 feedback</source>
        <translation>Votre avis sur %1</translation>
    </message>
    <message>
        <source>I like it!</source>
        <translation>J’aime&#xa0;!</translation>
    </message>
    <message>
        <source>I dislike it!</source>
        <translation>Je n’aime pas&#xa0;!</translation>
    </message>
    <message>
        <source>We would really appreciate your feedback.</source>
        <translation>Votre avis nous serait très précieux.</translation>
    </message>
    <message>
        <source>What did you like or dislike?</source>
        <translation>Qu’avez-vous aimé ou non&#xa0;?</translation>
    </message>
    <message>
        <source>Include my e-mail:</source>
        <translation>Joindre mon e-mail&#xa0;:</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Invalid e-mail address!</source>
        <translation>Adresse e-mail non valide&#xa0;!</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Succès</translation>
    </message>
    <message>
        <source>Your feedback is received.<byte value="xd"/><byte value="xd"/>Thank you!</source>
        <translation>Votre avis a bien été reçu.<byte value="xd"/><byte value="xd"/>Merci&#xa0;!</translation>
    </message>
    <message>
        <source>Something went wrong. Your feedback could not be delivered.<byte value="xd"/><byte value="xd"/>Please try again later.</source>
        <translation>Un problème est survenu. Votre avis n’a pas pu être transmis.<byte value="xd"/><byte value="xd"/>Veuillez réessayer plus tard.</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TFileOptionForm</name>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Parcourir...</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TFormURLGrabber</name>
    <message>
        <source>START</source>
        <translation>DÉMARRER</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>ARRÊTER</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Arrêt en cours...</translation>
    </message>
    <message>
        <source>URL Grabber</source>
        <translation>Collecteur d’URL</translation>
    </message>
    <message>
        <source>&amp;URL:</source>
        <translation>&amp;URL&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Contains:</source>
        <translation>&amp;Contient&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;All Domain Names</source>
        <translation>&amp;Tous les noms de domaine</translation>
    </message>
    <message>
        <source>&amp;Domain Name</source>
        <translation>Nom de &amp;domaine</translation>
    </message>
    <message>
        <source>&amp;Subdomain Name Only</source>
        <translation>&amp;Sous-domaine uniquement</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Contains</source>
        <translation>Contient</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Please enter URL!</source>
        <translation>Veuillez saisir une URL&#xa0;!</translation>
    </message>
    <message>
        <source>Loading: %1</source>
        <translation>Chargement&#xa0;: %1</translation>
    </message>
    <message>
        <source>The page is larger than 64 MiB: only its first 64 MiB were scanned</source>
        <translation>La page dépasse 64 Mio&#xa0;: seuls ses 64 premiers Mio ont été analysés</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::THeadersForm</name>
    <message>
        <source>Headers</source>
        <translation>En-têtes</translation>
    </message>
    <message>
        <source>Extra request &amp;headers. Host: example.com, *.example.com (it and every name under it) or * (every host).
A header is sent only to the hosts its row names, never after a redirect to another.</source>
        <translation>&amp;En-têtes de requête supplémentaires. Hôte&#xa0;: example.com, *.example.com (lui et tout nom en dessous) ou * (tout hôte).
Un en-tête ne va qu’aux hôtes que nomme sa ligne, jamais après une redirection vers un autre.</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Hôte</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Ajouter</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>Row %1: %2</source>
        <translation>Ligne %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TNewVer</name>
    <message>
        <source>UPDATE AVAILABLE</source>
        <translation>MISE À JOUR DISPONIBLE</translation>
    </message>
    <message>
        <source>Click to download %1</source>
        <translation>Télécharger %1 maintenant</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TScheduleForm</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>ARRÊTER</translation>
    </message>
    <message>
        <source>Scheduler</source>
        <translation>Planificateur</translation>
    </message>
    <message>
        <source>Interval (sec):</source>
        <translation>Intervalle (s)&#xa0;:</translation>
    </message>
    <message>
        <source>Start Now</source>
        <translation>Démarrer maintenant</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TransferActions</name>
    <message>
        <source>Transfer actions</source>
        <translation>Actions sur les transferts</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>&amp;Reprendre</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Retry &amp;Now</source>
        <translation>Réessayer &amp;maintenant</translation>
    </message>
    <message>
        <source>Move to &amp;Top</source>
        <translation>Tout en &amp;haut</translation>
    </message>
    <message>
        <source>Move to &amp;Bottom</source>
        <translation>Tout en &amp;bas</translation>
    </message>
    <message>
        <source>&amp;Open File</source>
        <translation>&amp;Ouvrir le fichier</translation>
    </message>
    <message>
        <source>Open Containing &amp;Folder</source>
        <translation>Ouvrir le &amp;dossier parent</translation>
    </message>
    <message>
        <source>Copy &amp;Address</source>
        <translation>&amp;Copier l’adresse</translation>
    </message>
    <message>
        <source>Pause A&amp;ll</source>
        <translation>&amp;Tout mettre en pause</translation>
    </message>
    <message>
        <source>R&amp;esume All</source>
        <translation>Tout r&amp;eprendre</translation>
    </message>
    <message>
        <source>More transfer actions</source>
        <translation>Autres actions sur les transferts</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TransfersModel</name>
    <message>
        <source>queued</source>
        <translation>en file d’attente</translation>
    </message>
    <message>
        <source>waiting for its server</source>
        <translation>attend son serveur</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>connexion</translation>
    </message>
    <message>
        <source>transferring</source>
        <translation>transfert</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>en pause</translation>
    </message>
    <message>
        <source>waiting to try again</source>
        <translation>attend une nouvelle tentative</translation>
    </message>
    <message>
        <source>done</source>
        <translation>terminé</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>échec</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>arrêté</translation>
    </message>
    <message>
        <source>downloaded</source>
        <translation>téléchargé</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>inchangé</translation>
    </message>
    <message>
        <source>resumed</source>
        <translation>repris</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>annulé</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nouveau</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>modifié</translation>
    </message>
    <message>
        <source>downloaded, verified</source>
        <translation>téléchargé, vérifié</translation>
    </message>
    <message>
        <source>resumed, verified</source>
        <translation>repris, vérifié</translation>
    </message>
    <message>
        <source>, %1 pieces</source>
        <translation>, %1 morceaux</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>Reçu</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Vitesse</translation>
    </message>
    <message>
        <source>Time Left</source>
        <translation>Temps restant</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Résultat</translation>
    </message>
</context>
</TS>
